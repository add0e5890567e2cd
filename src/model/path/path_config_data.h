#pragma once
#include <vector>

#include "model/i_config_data.h"
#include "platform/content/reflect.h"
#include "platform/core/template.h"

namespace Quillway::Model::Path {

// Tuning of path drawing: point spacing, the line's template and what the drawing ray can hit.
class PathConfigData : public IConfigData {
public:
    float pointMinDistance = 0.5f;
    // The object copied to draw the path line ({"template": "templates/path/path_line"}); not owned.
    const Platform::Template* lineSample = nullptr;
    std::vector<int> raycastMaskLayers{7, 8, 6};  // Ground, BlockingObject, PathSegmentPoint

    static void Describe(Platform::TypeBuilder<PathConfigData>& t);
};

}  // namespace Quillway::Model::Path
