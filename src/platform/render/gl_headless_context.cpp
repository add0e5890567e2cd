#include "platform/render/gl_headless_context.h"

#ifndef __EMSCRIPTEN__
#include <mutex>

#include <epoxy/egl.h>

#include "platform/core/kept_libraries.h"
#endif

namespace Quillway::Platform {

#ifdef __EMSCRIPTEN__
// A page draws only into its canvas: there is no context without a window.
GlHeadlessContext::GlHeadlessContext() = default;
GlHeadlessContext::~GlHeadlessContext() = default;
bool GlHeadlessContext::MakeCurrent() { return false; }
void GlHeadlessContext::Release() {}
const std::string& GlHeadlessContext::Error() const {
    static const std::string error = "a browser has no OpenGL context without a window";
    return error;
}
#else

namespace {

struct State {
    std::mutex mutex;
    int holders = 0;
    // Set before the first attempt, so a failed creation is remembered and not repeated.
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string error;
};

// Outlives every holder: a plain object with nothing to free at exit.
State& Get() {
    static State s;
    return s;
}

bool Create(State& s) {
    const KeptLibraries driver;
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
    driver.Keep();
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
    s.context = eglCreateContext(s.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (s.context == EGL_NO_CONTEXT) {
        s.error = "cannot create an OpenGL 3.3 core context through EGL";
        return false;
    }
    return true;
}

// The driver's threads end with the display; the calling thread's own EGL state goes too.
void Destroy(State& s) {
    if (s.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
        eglTerminate(s.display);
        eglReleaseThread();
    }
    s.display = EGL_NO_DISPLAY;
    s.context = EGL_NO_CONTEXT;
    s.tried = false;
}

}  // namespace

GlHeadlessContext::GlHeadlessContext() {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    ++s.holders;
}

GlHeadlessContext::~GlHeadlessContext() {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    if (--s.holders == 0) Destroy(s);
}

bool GlHeadlessContext::MakeCurrent() {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    if (!s.tried) {
        s.tried = true;
        s.error.clear();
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
    std::lock_guard lock(s.mutex);
    if (s.context != EGL_NO_CONTEXT) eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

const std::string& GlHeadlessContext::Error() const { return Get().error; }

#endif

}  // namespace Quillway::Platform
