#pragma once
#include <string>

namespace Quillway::Platform {

// An OpenGL 3.3 core context without any window (EGL on Mesa's surfaceless platform), for
// rendering offscreen: headless runs, screenshots and tests. One per process, created on first
// use and kept until exit; everything draws into framebuffer objects. Current on one thread at a
// time: a thread that made it current releases it before another takes it.
class GlHeadlessContext {
public:
    // Makes the context current on this thread, creating it first; false (see Error()) when the
    // machine offers none.
    static bool MakeCurrent();
    // Leaves the context current on no thread, so that another thread may make it its own.
    static void Release();
    static const std::string& Error();
};

}  // namespace Quillway::Platform
