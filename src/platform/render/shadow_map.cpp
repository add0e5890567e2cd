// The sun's shadow map: the box of the world it covers, its depth target, and where on the screen
// its shadows can fall.
#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/render/renderer_impl.h"
#include "platform/scene/camera.h"

namespace Quillway::Platform {

namespace {

constexpr float kShadowReach = 120.0f;   // the farthest the shadows reach from the camera
constexpr float kReceiverHeight = 4.0f;  // shadows fall on what the camera sees up to this high
constexpr float kShadowDepth = 150.0f;   // casters this far toward the sun from the focus still cast

// The x and y extent of points in the light's view.
struct LightBounds {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    void Add(Vec3 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
};

}  // namespace

// The sun's box: the ground (and what stands on it up to kReceiverHeight) that the camera sees,
// as the light sees it, and kShadowDepth deep on either side of the camera's focus; casters
// outside it cast no visible shadow and are left out. Its texels have one size
// and keep their place in the world (the box's corner is snapped to them), so that shadows do not
// shimmer while the camera moves; the map uses as many of its texels as the box needs.
void FitShadowBox(const Camera& cam, FrameView& v) {
    const Transform& ct = cam.GetTransform();
    Quat camRot = ct.Rotation();
    Vec3 fwd = ct.Forward();
    float dist = fwd.y < -0.05f ? Mathf::Clamp(-v.eye.y / fwd.y, 0.0f, 60.0f) : 20.0f;
    Quat lq = Quat::LookRotation(v.lightDir, std::fabs(v.lightDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    Mat4 lightView = Mat4::View({0, 0, 0}, lq);
    Vec3 focus = lightView.TransformPoint(v.eye + fwd * dist);

    const float tanY = std::tan(cam.VerticalFieldOfView() * Mathf::kPi / 360.0f);
    const float tanX = tanY * static_cast<float>(v.width) / static_cast<float>(v.height);
    LightBounds seen;
    for (int corner = 0; corner < 4; ++corner) {
        Vec3 dir = (camRot * Vec3{corner & 1 ? tanX : -tanX, corner & 2 ? tanY : -tanY, 1}).Normalized();
        seen.Add(lightView.TransformPoint(v.eye + dir * cam.nearClip));
        for (float height : {0.0f, kReceiverHeight}) {
            float t = dir.y < -1e-4f ? (height - v.eye.y) / dir.y : kShadowReach;
            seen.Add(lightView.TransformPoint(v.eye + dir * Mathf::Clamp(t, cam.nearClip, kShadowReach)));
        }
    }
    const float texel = 2 * kShadowRadius / kShadowMapSize;
    float x0 = std::floor(std::max(seen.minX, focus.x - kShadowRadius) / texel) * texel;
    float y0 = std::floor(std::max(seen.minY, focus.y - kShadowRadius) / texel) * texel;
    float x1 = std::min(seen.maxX, focus.x + kShadowRadius), y1 = std::min(seen.maxY, focus.y + kShadowRadius);
    v.shadowWidth = std::clamp(static_cast<int>(std::ceil((x1 - x0) / texel)), 1, kShadowMapSize);
    v.shadowHeight = std::clamp(static_cast<int>(std::ceil((y1 - y0) / texel)), 1, kShadowMapSize);
    v.lightViewProj =
        Mat4::Ortho(x0, x0 + static_cast<float>(v.shadowWidth) * texel, y0,
                    y0 + static_cast<float>(v.shadowHeight) * texel, focus.z - kShadowDepth, focus.z + kShadowDepth) *
        lightView;
}

bool Renderer::Gpu::BuildShadowMap() {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// The item's box in the world.
void Renderer::Gpu::WorldBox(const MeshItem& item, Vec3& lo, Vec3& hi) {
    const GpuMesh& gm = Mesh(*item.mesh);
    lo = {1e30f, 1e30f, 1e30f};
    hi = -lo;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p = item.model.TransformPoint(
            {k & 1 ? gm.hi.x : gm.lo.x, k & 2 ? gm.hi.y : gm.lo.y, k & 4 ? gm.hi.z : gm.lo.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// Where the casters' shadows can fall on the backdrop: the taps read texels up to 2.9 texels from
// a fragment's own, so each caster reaches that much further than its outline.
void Renderer::Gpu::FindShadowReach(const FrameView& v) {
    Vec3 lo, hi;
    float lowest = 1e30f;
    for (const MeshItem& item : opaque)
        if (item.radius >= kBackdropRadius) {
            WorldBox(item, lo, hi);
            lowest = std::min(lowest, lo.y);
        }
    reach.Begin(v.width, v.height, v.viewProj, v.lightDir, lowest);
    const float taps = 3 * 2 * kShadowRadius / kShadowMapSize;
    for (const MeshItem& c : casters) {
        WorldBox(c, lo, hi);
        reach.AddCaster(lo, hi, taps);
    }
}

}  // namespace Quillway::Platform
