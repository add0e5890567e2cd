#pragma once

namespace Quillway::Bench {

// Every global operator new of the binary and every allocation of Bullet's (allocation_counter.cpp
// replaces the one and hooks the other; the benchmark and the allocation tests of
// test_platform_profile link it).
long long Allocations();
// Records the call stack of every allocation until StopAllocationTrace, which prints each
// distinct stack with its count to stderr (QW_BENCH_ALLOC_TRACE=1 traces the mid-level frames).
void StartAllocationTrace();
void StopAllocationTrace(bool print = true);
// While paused, allocations are counted but their stacks are not recorded (the autoplayer's).
void PauseAllocationTrace(bool pause);

}  // namespace Quillway::Bench
