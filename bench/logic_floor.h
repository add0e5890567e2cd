#pragma once
#include <string>
#include <vector>

namespace Quillway::Bench {

// LogicFloor/<level>: the logic frame of each shipped level against its physics floor, with the
// frame's logic phases and its allocations; LogicFloorStress/{1,10,50}x: the first level's drive
// with that many times its characters placed around the route.
void RegisterLogicFloorBenchmarks(const std::vector<std::string>& levels);

}  // namespace Quillway::Bench
