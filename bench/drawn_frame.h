#pragma once
#include <string>
#include <vector>

namespace Quillway::Bench {

// The drawn-frame benchmarks of each shipped level (the frame and its floor) and the window's
// idle cost on the title menu.
void RegisterDrawnFrameBenchmarks(const std::vector<std::string>& levels);

}  // namespace Quillway::Bench
