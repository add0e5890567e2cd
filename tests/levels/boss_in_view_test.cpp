#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera/camera_finish_point.h"
#include "character/boss_giant_presenter.h"
#include "model/camera/camera_config_data.h"
#include "model/require_config.h"
#include "platform/core/scene.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/camera.h"
#include "support/shipped_levels.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

class BossInView : public ::testing::TestWithParam<std::string> {};

bool Under(const Transform* t, const Transform* root) {
    for (; t; t = t->Parent())
        if (t == root) return true;
    return false;
}

}  // namespace

// The fight is framed by the finish view (the camera settles on CameraFinishPoint with the finish
// state's rotation); the boss stands where it was placed when the fight starts. Every corner of
// every piece of it must be in the picture, below the HUD's top bar, on the tallest and the
// shortest portrait screen the window takes (narrower shapes are letterboxed to 9:16).
TEST_P(BossInView, TheWholeBossIsInThePictureWhenItsFightStarts) {
    Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow(GetParam()));
    Scene& scene = t.scene();
    auto* point = scene.FindFirstIncludingInactive<Quillway::Camera::CameraFinishPoint>();
    auto* boss = scene.FindFirstIncludingInactive<Character::BossGiantPresenter>();
    Platform::Camera* camera = Platform::Camera::Main(scene);
    const auto* data = Model::RequireConfig<Model::Camera::CameraConfigData>();
    ASSERT_TRUE(point && boss && camera && data);
    camera->GetTransform().SetPositionAndRotation(point->GetTransform().Position(),
                                                  Quat::Euler(data->FinishState.rotationOffset));

    // A phone's screen from 16:9 to 21:9: the view widens or heightens to keep the level's width.
    for (int height : {960, 1260}) {
        t.engine().SetScreenSize(540, height);
        const float w = static_cast<float>(t.engine().ScreenWidth()), h = static_cast<float>(t.engine().ScreenHeight());
        const float hud = 100.0f * h / 960.0f;  // the top bar: level and coins
        float left = w, right = 0, bottom = h, top = 0;
        int pieces = 0;
        for (MeshRenderer* m : scene.FindAll<MeshRenderer>(true)) {
            if (!Under(&m->GetTransform(), &boss->GetTransform())) continue;
            const Transform& p = m->GetTransform();
            const Mat4 model =
                Mat4::TRS(p.Position(), p.Rotation(), p.LossyScale()) * Mat4::TRS(m->offset, Quat::Identity(), m->size);
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
                const Vec3 s = camera->WorldToScreenPoint(model.TransformPoint(corner));
                ASSERT_GT(s.z, 0) << GetParam() << " at 540x" << height << ": part of the boss behind the camera";
                left = std::min(left, s.x);
                right = std::max(right, s.x);
                bottom = std::min(bottom, s.y);
                top = std::max(top, s.y);
            }
            ++pieces;
        }
        ASSERT_GT(pieces, 0);
        EXPECT_GE(left, 0) << GetParam() << " at 540x" << height;
        EXPECT_LE(right, w) << GetParam() << " at 540x" << height;
        EXPECT_GE(bottom, 0) << GetParam() << " at 540x" << height;
        EXPECT_LE(top, h - hud) << GetParam() << " at 540x" << height;
    }
}

INSTANTIATE_TEST_SUITE_P(Cycle, BossInView, ::testing::ValuesIn(Testing::ShippedLevels()),
                         [](const auto& info) { return info.param; });
