#pragma once
#include <cstdint>
#include <string>

namespace Quillway::Platform {
class Scene;
}

namespace Quillway::Testing {

// A fingerprint of what a frame leaves behind: the name, pose and velocity of every rigid body,
// the health of every character, in scene order. Two runs that agree on it frame for frame
// played the same game.
uint64_t StateHash(const Platform::Scene& scene);
// The same state as readable text, to show where two runs parted.
std::string StateText(const Platform::Scene& scene);

}  // namespace Quillway::Testing
