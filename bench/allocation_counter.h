#pragma once

namespace Quillway::Bench {

// Every global operator new of the binary (allocation_counter.cpp replaces them; the benchmark
// and the allocation tests of test_platform_profile link it).
long long Allocations();
// Records the call stack of every allocation until StopAllocationTrace, which prints each
// distinct stack with its count to stderr (QW_BENCH_ALLOC_TRACE=1 traces the mid-level frames).
void StartAllocationTrace();
void StopAllocationTrace();

}  // namespace Quillway::Bench
