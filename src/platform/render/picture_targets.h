#pragma once
#include <string>

#include "platform/render/gl.h"
#include "platform/render/gl_program.h"

namespace Quillway::Platform {

// The framebuffers of one frame's picture: where the scene's passes draw and the plain picture
// that is read back and shown. The scene is drawn multisampled into renderbuffers and resolved by
// a blit (samples > 1), or into a plain texture that an edge filter smooths into the picture, or
// straight into the picture. Needs a current GL context.
class PictureTargets {
public:
    PictureTargets() = default;
    ~PictureTargets();
    PictureTargets(const PictureTargets&) = delete;
    PictureTargets& operator=(const PictureTargets&) = delete;

    // Makes (or keeps) the targets for this size and kind; false, with the reason, when the GL
    // cannot. A GL without multisampled targets draws straight into the picture instead.
    bool Ensure(int width, int height, int samples, bool edgeFilter, std::string& error);
    void Delete();

    GLuint SceneTarget() const { return msFbo_ ? msFbo_ : sceneFbo_ ? sceneFbo_ : fbo_; }
    GLuint Picture() const { return fbo_; }
    // Whether the scene's target has a stencil buffer (the edge filter's has).
    bool HasStencil() const { return sceneFbo_ != 0 && msFbo_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resolves or filters the scene into the picture and leaves the picture bound, at its size.
    void Finish();

private:
    bool MakeMultisampled(int samples);
    bool MakeFiltered(std::string& error);

    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, filterVao_ = 0;
    GlProgram flat_, filter_;
    bool filterBuilt_ = false;
    int width_ = 0, height_ = 0, samples_ = 0;
    bool edgeFilter_ = false;
};

}  // namespace Quillway::Platform
