#pragma once
#include <cstddef>

namespace Quillway::Platform {

// A small number of its own for each type of a family (the engine's services, a scene's modules,
// the types a scene is searched for), counted from 0: lookups by type that run many times a frame
// index an array with it instead of hashing and comparing the type's name.
enum class TypeFamily { Service, SceneModule, SceneSearch, Count };

std::size_t NextTypeSlot(TypeFamily family);

template <TypeFamily F, class T>
std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot(F);
    return slot;
}

}  // namespace Quillway::Platform
