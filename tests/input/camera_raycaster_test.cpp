/*
 * Checks that a held finger is turned into one ground hit per frame, filtered by a layer mask.
 * Simulated input reaches a full-screen touch pad, the caster reads that pad and casts through the
 * camera, and the hits come back through a subscription that collects their points. Input takes
 * effect only when a frame runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input/improved_touchpad.h"
#include "path/camera_raycaster.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ray_hit.h"
#include "platform/scene/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// The level's set-up: a camera looking down at the ground, a touch pad over the whole screen.
struct CasterFixture {
    // The engine comes first because the scene and input references below are initialised from it.
    Testing::TestEngine t;
    Scene& scene = t.NewScene("Caster");
    InputDriver& input = t.engine().Service<InputDriver>();
    Path::CameraRaycaster* caster = nullptr;
    std::vector<Vec3> hits;

    CasterFixture() {
        auto& ground = scene.CreateObject("Ground");
        ground.SetLayer(7);
        // The box is 1 high and centred at -0.5, so its top face lies at height 0, where the tests
        // expect hits.
        ground.GetTransform().SetPosition({0, -0.5f, 20});
        ground.AddComponent<BoxCollider>().size = {40, 1, 80};
        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        auto& padObject = scene.CreateObject("Touchpad", &canvas.GetTransform());
        padObject.AddComponent<Widget>().Stretch();
        auto& pad = padObject.AddComponent<Input::ImprovedTouchpad>();
        auto& cam = scene.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 16, -10});
        // From 16 up and 50 degrees down, the view axis meets the ground about 13.4 ahead, near z
        // = 3.4 and well inside the box.
        cam.GetTransform().SetEulerAngles({50, 0, 0});
        auto& camera = cam.AddComponent<Camera>();
        caster = &cam.AddComponent<Path::CameraRaycaster>();
        caster->Init(&camera, &pad);
        caster->RaycastHit().Subscribe(this, 0, [this](const RayHit& h) { hits.push_back(h.point); });
        t.Frame();
    }
};

}  // namespace

TEST(CameraRaycaster, AHeldStillFingerHitsTheSamePointEveryFrameUntilTheRelease) {
    CasterFixture f;
    // Without this call no layer is in the mask and nothing would be hit.
    f.caster->SetLayerMask(LayerBits::Of(7));
    f.input.Press({270, 480});
    f.t.Frames(3);
    ASSERT_EQ(f.hits.size(), 3u);
    EXPECT_NEAR(f.hits[0].y, 0, 1e-3f);
    EXPECT_GT(f.hits[0].z, -10);
    EXPECT_EQ(f.hits[1], f.hits[0]);
    EXPECT_EQ(f.hits[2], f.hits[0]);
    f.input.MoveTo({270, 300});  // lower on the screen: nearer the camera
    f.t.Frame();
    EXPECT_LT(f.hits.back().z, f.hits[0].z);
    f.input.Release();
    f.t.Frames(3);
    // Three still frames and one moved frame make four hits; the three frames after the release
    // add none.
    EXPECT_EQ(f.hits.size(), 4u);
}

// The finger stays down throughout, so the mask alone decides. Widening it to include layer 7
// gives a hit in the very next frame, without a new press.
TEST(CameraRaycaster, NothingIsHitWhileTheMaskIsEmptyOrHoldsOtherLayers) {
    CasterFixture f;
    f.input.Press({270, 480});
    f.t.Frames(3);
    EXPECT_TRUE(f.hits.empty());
    f.caster->SetLayerMask(LayerBits::Of(6));
    f.t.Frames(3);
    EXPECT_TRUE(f.hits.empty());
    f.caster->SetLayerMask(LayerBits::FromList(std::vector<int>{6, 7}));
    f.t.Frame();
    EXPECT_EQ(f.hits.size(), 1u);
}
