/*
 * Opens one EGL context with no window or surface behind it and makes it current on the calling
 * thread. The first MakeCurrent runs Create, and its outcome stays in one process-wide State that
 * the later calls reuse. Release detaches the context without destroying it, and Error reads the
 * text that a failed step left in the same State. In a browser build MakeCurrent fails at once.
 */
#include "platform/render/gl_headless_context.h"

#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#endif

namespace Quillway::Platform {

#ifdef __EMSCRIPTEN__
// A page draws only into its canvas: there is no context without a window.
bool GlHeadlessContext::MakeCurrent() { return false; }
void GlHeadlessContext::Release() {}
const std::string& GlHeadlessContext::Error() {
    // Static because the caller receives a reference that must outlive the call.
    static const std::string error = "a browser has no OpenGL context without a window";
    return error;
}
#else

namespace {

struct State {
    // Set before the first attempt, so a failed creation is remembered and not repeated.
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string error;
};

State& Get() {
    static State s;
    return s;
}

bool Create(State& s) {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        s.error = "EGL has no surfaceless platform (install libegl-mesa0 and libgl1-mesa-dri)";
        return false;
    }
    s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
        s.error = "cannot open the surfaceless EGL display";
        return false;
    }
    // The bound API is per-thread state and defaults to OpenGL ES, so desktop OpenGL must be
    // chosen before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        s.error = "EGL does not offer desktop OpenGL";
        return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(s.display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // With no matching config (count 0) the context is created without one; it is never given a
    // surface to match.
    s.context = eglCreateContext(s.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (s.context == EGL_NO_CONTEXT) {
        s.error = "cannot create an OpenGL 3.3 core context through EGL";
        return false;
    }
    return true;
}

}  // namespace

bool GlHeadlessContext::MakeCurrent() {
    State& s = Get();
    if (!s.tried) {
        s.tried = true;
        if (!Create(s)) s.context = EGL_NO_CONTEXT;
    }
    if (s.context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        s.error = "cannot make the headless OpenGL context current";
        return false;
    }
    return true;
}

void GlHeadlessContext::Release() {
    State& s = Get();
    if (s.context != EGL_NO_CONTEXT) eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Empty until a step fails; a later success does not clear it.
const std::string& GlHeadlessContext::Error() { return Get().error; }

#endif

}  // namespace Quillway::Platform
