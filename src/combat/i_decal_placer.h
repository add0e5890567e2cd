#pragma once

namespace Quillway::Component {

// Leaves a mark on the ground under its object.
class IDecalPlacer {
public:
    virtual ~IDecalPlacer() = default;
    virtual void PlaceDecalOnHitPoint() = 0;
};

}  // namespace Quillway::Component
