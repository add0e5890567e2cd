#include "platform/render/picture_targets.h"

#include "platform/render/renderer_shaders.h"

namespace Quillway::Platform {

namespace {

GLuint Renderbuffer(GLenum format, int samples, int w, int h) {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    glBindRenderbuffer(GL_RENDERBUFFER, id);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return id;
}

GLuint ColorTexture(int w, int h) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, which would leave
    // the texture incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// A framebuffer of a colour texture or renderbuffer and a depth (or depth and stencil)
// renderbuffer; false if incomplete.
bool Framebuffer(GLuint& fbo, GLuint color, bool colorIsTexture, GLuint depth, bool stencil = false) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colorIsTexture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // The combined attachment point needs a packed format, so a caller passing stencil must supply
    // a DEPTH24_STENCIL8 buffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Free(GLuint& fbo, GLuint& color, bool colorIsTexture, GLuint& depth) {
    glDeleteFramebuffers(1, &fbo);
    if (colorIsTexture)
        glDeleteTextures(1, &color);
    else
        glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    // GL ignores zero names on deletion, so a second Free on the same set does nothing.
    fbo = color = depth = 0;
}

}  // namespace

PictureTargets::~PictureTargets() {
    Delete();
    glDeleteVertexArrays(1, &filterVao_);
}

void PictureTargets::Delete() {
    Free(fbo_, color_, true, depth_);
    Free(msFbo_, msColor_, false, msDepth_);
    Free(sceneFbo_, sceneColor_, true, sceneDepth_);
    width_ = height_ = samples_ = 0;
}

bool PictureTargets::Ensure(int w, int h, int samples, bool edgeFilter, std::string& error) {
    if (fbo_ && w == width_ && h == height_ && samples == samples_ && edgeFilter == edgeFilter_) return true;
    Delete();
    width_ = w;
    height_ = h;
    samples_ = samples;
    edgeFilter_ = edgeFilter;
    // The filter marks the flat pixels in the picture's stencil.
    const bool filtered = samples <= 1 && edgeFilter;
    color_ = ColorTexture(w, h);
    depth_ = Renderbuffer(filtered ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24, 1, w, h);
    bool ok = Framebuffer(fbo_, color_, true, depth_, filtered);
    if (ok && samples > 1 && !MakeMultisampled(samples)) Free(msFbo_, msColor_, false, msDepth_);
    if (ok && filtered) ok = MakeFiltered(error);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok && error.empty()) error = "the offscreen framebuffer is incomplete";
    if (!ok) Delete();
    return ok;
}

// On false the half-made objects stay in the members for Ensure to free.
bool PictureTargets::MakeMultisampled(int samples) {
    msColor_ = Renderbuffer(GL_RGBA8, samples, width_, height_);
    msDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, samples, width_, height_);
    return Framebuffer(msFbo_, msColor_, false, msDepth_);
}

bool PictureTargets::MakeFiltered(std::string& error) {
    if (!filterBuilt_) {
        std::string why;
        const std::string flat = std::string(Shaders::kEdgeFilterCommon) + Shaders::kEdgeFlatFragment;
        const std::string filter = std::string(Shaders::kEdgeFilterCommon) + Shaders::kEdgeFilterFragment;
        if (!flat_.Build(Shaders::kEdgeFilterVertex, flat.c_str(), why) ||
            !filter_.Build(Shaders::kEdgeFilterVertex, filter.c_str(), why)) {
            error = "shader: " + why;
            return false;
        }
        filterBuilt_ = true;
        glGenVertexArrays(1, &filterVao_);
    }
    sceneColor_ = ColorTexture(width_, height_);
    sceneDepth_ = Renderbuffer(GL_DEPTH24_STENCIL8, 1, width_, height_);
    return Framebuffer(sceneFbo_, sceneColor_, true, sceneDepth_, true);
}

void PictureTargets::Finish() {
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else if (sceneFbo_) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor_);
        glBindVertexArray(filterVao_);
        // Most of a picture is flat: a cheap pass copies those pixels and marks them, and the
        // filter shades only the rest (the GL skips a block the stencil rejects whole, where a
        // branch inside the filter would not skip anything on a software GL).
        glEnable(GL_STENCIL_TEST);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilFunc(GL_ALWAYS, 1, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        flat_.Use();
        flat_.Set("uPicture", 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glStencilFunc(GL_EQUAL, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        filter_.Use();
        filter_.Set("uPicture", 0);
        filter_.Set("uTexel", 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_STENCIL_TEST);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

}  // namespace Quillway::Platform
