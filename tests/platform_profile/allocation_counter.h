#pragma once
#include <atomic>

namespace Quillway::Testing {

// Counts every global operator new in this test executable (allocation_counter.cpp replaces it).
long long AllocationCount();

}  // namespace Quillway::Testing
