#pragma once

namespace Quillway::Component {

// Creates a one-off effect at its spawn point.
class IVFXSpawner {
public:
    virtual ~IVFXSpawner() = default;
    virtual void SpawnVFX() = 0;
};

}  // namespace Quillway::Component
