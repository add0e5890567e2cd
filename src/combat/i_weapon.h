#pragma once

namespace Quillway::Platform {
class SceneObject;
}

namespace Quillway::Character {

// A weapon carried by a character: a gun or the boss's bat.
class IWeapon {
public:
    virtual ~IWeapon() = default;
    virtual Platform::SceneObject& WeaponObject() const = 0;
};

}  // namespace Quillway::Character
