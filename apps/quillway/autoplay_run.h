#pragma once

#include "options.h"

namespace Quillway::Platform {
class Engine;
}

namespace Quillway::App {

// Headless autoplay over the level cycle: one report line per level; pictures of the key moments
// when asked. Returns 0 when every level played was won.
int RunAutoplay(Platform::Engine& engine, const Options& options);

}  // namespace Quillway::App
