#pragma once
#include <cstdint>

// What a test object does when tapped.
enum class TypeButton : int32_t {
    Win = 0,
    Lose = 1,
    Restart = 2,
};
