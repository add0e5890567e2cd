#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/input/input_driver.h"
#include "platform/scene/camera.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// A finger on the screen of a loaded scene, placed on world points through the main camera and
// moved one pointer event per frame, as the input driver applies them.
class RouteFinger {
public:
    explicit RouteFinger(TestEngine& t) : t_(t), input_(t.engine().Service<Platform::InputDriver>()) {}

    Vec2 ScreenOf(Vec3 world) const {
        Platform::Camera* camera = Platform::Camera::Main(t_.scene());
        Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Press(Vec3 world) {
        at_ = world;
        input_.Press(ScreenOf(world));
        t_.Frame();
    }
    // Straight on the ground to `world`, in steps of at most `step` world units, a frame each.
    void DragTo(Vec3 world, float step = 0.3f) {
        const Vec3 from = at_;
        const int steps = std::max(1, static_cast<int>(std::ceil(Distance(from, world) / step)));
        for (int i = 1; i <= steps; ++i) {
            input_.MoveTo(ScreenOf(from + (world - from) * (static_cast<float>(i) / steps)));
            t_.Frame();
        }
        at_ = world;
    }
    void DragAlong(const std::vector<Vec3>& route) {
        for (Vec3 p : route) DragTo(p);
    }
    void Hold(int frames) { t_.Frames(frames); }
    void Release() {
        input_.Release();
        t_.Frame();
    }

private:
    TestEngine& t_;
    Platform::InputDriver& input_;
    Vec3 at_{};
};

// The first level's route (and the sample scene's): from the start pad round the right of the
// boulder and left of the crate to the end pad.
inline const Vec3 kLevel1Start{0, 0.1f, -2};
inline const std::vector<Vec3> kLevel1Route = {{1.5f, 0, 1},  {3.8f, 0, 4},  {4.2f, 0, 7.5f}, {2.2f, 0, 11},
                                               {1.5f, 0, 14}, {0.8f, 0, 17}, {0, 0.1f, 20}};

}  // namespace Quillway::Testing
