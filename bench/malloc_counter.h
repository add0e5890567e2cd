#pragma once

namespace Quillway::Bench {

// Every malloc, calloc and realloc of the process, whoever makes it: the C libraries' too, the GL
// driver's among them, which the operator-new counter (allocation_counter.h) never sees. The
// benchmark's own definitions of the three stand in for the C library's and count each call.
long long MallocCalls();

}  // namespace Quillway::Bench
