#pragma once
// Header-only so that the support library stays engine-only: only test programs that link the game
// include it.
#include <string>
#include <vector>

#include "flow/level_loader.h"
#include "platform/content/content_database.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// The level cycle as shipped, so a level is tested as soon as it joins the cycle.
inline std::vector<std::string> ShippedLevels() {
    Platform::ContentDatabase db(TestEngine::ContentDir());
    return LevelLoader::ShippedCycle(db);
}

}  // namespace Quillway::Testing
