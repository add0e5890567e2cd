#pragma once
#include <string>
#include <vector>

namespace Quillway::Bench {

// WinFrame/<level>: the main thread's time in the frame each shipped level is won (the payout,
// the hints and the level's record are saved in it).
void RegisterWinFrameBenchmarks(const std::vector<std::string>& levels);

}  // namespace Quillway::Bench
