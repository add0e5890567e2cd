#pragma once
#include "path/segment_point.h"

namespace Quillway::Path {

// Where a path must begin: drawing starts when the held finger's ray first meets this marker.
class StartSegmentPoint : public SegmentPoint {};

}  // namespace Quillway::Path
