#pragma once

namespace Quillway::Bench {

// MenuIdleCpu: the game's window left on the title menu under Xvfb for five seconds, its CPU time
// as a share of one core (skipped without xvfb-run).
void RegisterMenuIdleBenchmark();

}  // namespace Quillway::Bench
