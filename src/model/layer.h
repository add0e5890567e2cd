#pragma once
#include <span>

#include "platform/math/layer_bits.h"

namespace Quillway::Model {

// The physics layers of a level. Numbers 1 to 5 and 14 to 31 have no name.
enum class Layer : int {
    None = 0,
    PathSegmentPoint = 6,
    Ground = 7,
    BlockingObject = 8,
    PlayerCar = 9,
    Character = 10,
    InteractioveObject = 11,
    Ally = 12,
    Enemy = 13,
};

// A record's layer list as a mask: bit (n AND 31) for every listed n; empty list, empty mask.
inline LayerBits ToLayerBits(std::span<const int> layers) { return LayerBits::FromList(layers); }

inline LayerBits ToLayerBits(Layer layer) { return LayerBits::Of(static_cast<int>(layer)); }

}  // namespace Quillway::Model
