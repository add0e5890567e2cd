#pragma once

namespace Quillway {

// Something advanced by its owner, once per tick, by the tick's duration in seconds.
class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    virtual void UpdateLocal(float deltaTime) = 0;
};

}  // namespace Quillway
