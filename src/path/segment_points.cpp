// Registration of the path markers; they carry no data and no behaviour of their own.
#include "path/end_segment_point.h"
#include "path/start_segment_point.h"
#include "platform/content/reflect.h"

namespace Quillway::Path {
QW_REGISTER_BEHAVIOUR(SegmentPoint, "Quillway.Path.SegmentPoint");
QW_REGISTER_BEHAVIOUR(StartSegmentPoint, "Quillway.Path.StartSegmentPoint");
QW_REGISTER_BEHAVIOUR(EndSegmentPoint, "Quillway.Path.EndSegmentPoint");
}  // namespace Quillway::Path
