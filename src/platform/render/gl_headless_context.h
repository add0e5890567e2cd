#pragma once
#include <string>

namespace Quillway::Platform {

// A hold on the process's OpenGL 3.3 core context without any window (EGL on Mesa's surfaceless
// platform), for rendering offscreen: headless runs, screenshots and tests. Every holder shares the
// one context, made on first use; everything draws into framebuffer objects. When the last holder
// goes, the context is destroyed and the display terminated, which joins the driver's threads (a
// software driver runs one per core): a process that lets go of every hold before it exits ends
// with none of them running. Current on one thread at a time: a thread that made it current
// releases it before another takes it.
class GlHeadlessContext {
public:
    GlHeadlessContext();
    ~GlHeadlessContext();
    GlHeadlessContext(const GlHeadlessContext&) = delete;
    GlHeadlessContext& operator=(const GlHeadlessContext&) = delete;

    // Makes the context current on this thread, creating it first; false (see Error()) when the
    // machine offers none.
    bool MakeCurrent();
    // Leaves the context current on no thread, so that another thread may make it its own.
    void Release();
    const std::string& Error() const;
};

}  // namespace Quillway::Platform
