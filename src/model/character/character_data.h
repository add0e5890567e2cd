#pragma once
#include <string>

#include "model/i_config_data.h"
#include "platform/content/reflect.h"

namespace Quillway::Model::Character {

// The fields common to the four character records. The private *Description texts are
// designer notes kept in the asset next to the value they describe; no code reads them.
class CharacterData : public IConfigData {
public:
    ~CharacterData() override = 0;

    float movementSpeedMax = 3.0f;  // Max units per step
    float rotationSmooth = 5.0f;

private:
    std::string damageDescription = "урон от пули или при прикосновении к машине (если враг бегун)";

public:
    int damage = 1;

private:
    std::string detectingRadiusDescription = "Радиус обнаружения машины – начинается выравнивание к машине лицом";

public:
    float detectingRadius = 25.0f;
    int health = 1;

    // Derived records list these fields first: t.Base<CharacterData>().
    static void Describe(Platform::TypeBuilder<CharacterData>& t);
};

inline CharacterData::~CharacterData() = default;

}  // namespace Quillway::Model::Character
