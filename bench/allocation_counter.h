#pragma once

namespace Quillway::Bench {

// Every global operator new of the binary (allocation_counter.cpp replaces them; the benchmark
// and the allocation tests of test_platform_profile link it). Bullet's own allocations are in the
// count too: the engine's free lists for Bullet (bullet_memory.cpp) grow through operator new.
long long Allocations();
// Records the call stack of every allocation until StopAllocationTrace, which prints each
// distinct stack with its count to stderr (QW_BENCH_ALLOC_TRACE=1 traces the mid-level frames).
void StartAllocationTrace();
void StopAllocationTrace(bool print = true);
// While paused, allocations are counted but their stacks are not recorded (the autoplayer's).
void PauseAllocationTrace(bool pause);

}  // namespace Quillway::Bench
