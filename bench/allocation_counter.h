#pragma once

namespace Quillway::Bench {

// Every global operator new of the benchmark binary (allocation_counter.cpp replaces them).
long long Allocations();

}  // namespace Quillway::Bench
