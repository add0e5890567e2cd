#pragma once
#include "path/segment_point.h"

namespace Quillway::Path {

// Where a path ends: reaching it while drawing finishes the path at this marker's position.
class EndSegmentPoint : public SegmentPoint {};

}  // namespace Quillway::Path
