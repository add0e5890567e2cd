#pragma once

#include "options.h"

namespace Quillway::Platform {
class Engine;
}

namespace Quillway::App {

// --simulate: options.runs seeded runs of a simulated player (Autoplay::PlayerModel) on each
// level asked for, from a fresh store each, at the authored 540 x 960 screen. One run alone
// plays in this process; more run as copies of this program (`program`), one run each with its
// own seed and store, as many at once as this process may use cores: the engine's clock and
// random source are process-wide, and a run's outcome must not depend on what runs beside it.
// Prints one line per level and a summary; returns 0 when the runs could all be played.
int RunSimulate(Platform::Engine& engine, const Options& options, const char* program);

}  // namespace Quillway::App
