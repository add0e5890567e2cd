/*
 * Pins the numeric value of each listed layer and the conversion of layer lists into bit masks,
 * then applies both to the car's default damage list. The numbers must stay fixed because
 * configuration data stores layers as plain integers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/car/car_config_data.h"
#include "model/layer.h"

using namespace Quillway;
using namespace Quillway::Model;

namespace {

TEST(Layer, NamedLayersHaveTheirFixedNumbers) {
    const std::pair<Layer, int> table[] = {
        {Layer::None, 0},
        {Layer::PathSegmentPoint, 6},
        {Layer::Ground, 7},
        {Layer::BlockingObject, 8},
        {Layer::PlayerCar, 9},
        {Layer::Character, 10},
        {Layer::InteractioveObject, 11},
        {Layer::Ally, 12},
        {Layer::Enemy, 13},
    };
    for (auto [layer, number] : table) EXPECT_EQ(static_cast<int>(layer), number);
}

TEST(Layer, ListsBecomeMasksBitNAnd31) {
    struct Case {
        std::vector<int> layers;
        uint32_t mask;
    };
    // Each number sets bit n & 31: 7, 8 and 6 give 128 + 256 + 64 = 448, 45 wraps to bit 13, and
    // -1 to bit 31. Duplicates set the same bit once, and an empty list gives 0.
    const Case cases[] = {
        {{7, 8, 6}, 448u}, {{}, 0u},        {{13, 11}, (1u << 13) | (1u << 11)},
        {{9, 9}, 1u << 9}, {{32}, 1u << 0}, {{45, 63}, (1u << 13) | (1u << 31)},
        {{-1}, 1u << 31},
    };
    for (auto& c : cases) EXPECT_EQ(ToLayerBits(c.layers).value, c.mask) << ::testing::PrintToString(c.layers);
    EXPECT_EQ(ToLayerBits(Layer::Enemy), LayerBits::Of(13));
}

TEST(Layer, TheCarHurtsEnemiesAndInteractiveObjectsByDefault) {
    Car::CarConfigData car;
    LayerBits mask = ToLayerBits(car.damageLayers);
    EXPECT_TRUE(mask.Contains(static_cast<int>(Layer::Enemy)));
    EXPECT_TRUE(mask.Contains(static_cast<int>(Layer::InteractioveObject)));
    EXPECT_FALSE(mask.Contains(static_cast<int>(Layer::Ally)));
}

}  // namespace
