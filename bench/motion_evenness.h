#pragma once
#include <string>
#include <vector>

namespace Quillway::Bench {

// MotionEvenness/<level>: the car's drawn displacement per 1/60 s frame while it drives at a
// steady speed, in normal play and with the boss's slow motion (factor 0.3) held all level.
void RegisterMotionEvennessBenchmarks(const std::vector<std::string>& levels);

}  // namespace Quillway::Bench
