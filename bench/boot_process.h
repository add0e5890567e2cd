#pragma once

namespace Quillway::Bench {

// Boot/process: the game's whole process to its first frame against a bare GL program in the
// same run. BareContextMain is that program: this binary started with --bare-context.
void RegisterBootProcessBenchmark();
int BareContextMain();

}  // namespace Quillway::Bench
