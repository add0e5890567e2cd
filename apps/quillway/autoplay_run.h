#pragma once

#include "options.h"

namespace Quillway::Platform {
class Engine;
}

namespace Quillway::App {

// Autoplay over the level cycle: one report line per level and a summary on stdout; pictures of
// the key moments when asked. Headless it runs as fast as it can; in the window (the engine not
// headless) at normal speed, or options.speed times that, until the levels are played or the
// window is closed. Returns 0 when every level played was won.
int RunAutoplay(Platform::Engine& engine, const Options& options);

}  // namespace Quillway::App
