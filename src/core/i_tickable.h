#pragma once

namespace Quillway {

// Marks an owner of timers. It has no operations: it only gives a timer's owner an identity,
// so that the owner can cancel its own timers (Timers::StopAll) without touching others'.
class ITickable {
public:
    virtual ~ITickable() = default;
};

}  // namespace Quillway
