#pragma once
#include <string>

#include "platform/content/reflect.h"

namespace Quillway::Platform {
class Texture;
}

// One contender of the leaderboard: a name, a power and a picture.
struct StatisticsChar {
    std::string Name;
    int Power = 0;
    const Quillway::Platform::Texture* Sprite = nullptr;

    static void Describe(Quillway::Platform::TypeBuilder<StatisticsChar>& t);
};
