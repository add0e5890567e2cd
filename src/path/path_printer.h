#pragma once
#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"

namespace Quillway::Path {

class PathDrawer;

// A debugging aid for headless runs: logs the finished path's points (information level) when
// the level's path drawer reports it, so that a scripted finger's route can be read back.
class PathPrinter : public Platform::Behaviour {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // "Path created: 3 points: (0.00, 0.50, -2.00) (0.00, 0.00, 1.00) (0.00, 0.00, 26.00)"
    static std::string Format(const std::vector<Vec3>& points);
    static void Describe(Platform::TypeBuilder<PathPrinter>&) {}

private:
    void OnPathCreated(const std::vector<Vec3>& points);

    Platform::Ref<PathDrawer> _pathDrawer;
};

}  // namespace Quillway::Path
