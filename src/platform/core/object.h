#pragma once
#include <memory>

namespace Quillway::Platform {

// Shared flag that outlives its object so that references can tell when it is gone.
struct LifeFlag {
    bool alive = true;
};

// Base of everything a scene owns (scene objects and behaviours). Not copyable: identity matters,
// since events, timers and lookups compare objects by address.
class Object {
public:
    Object() : life_(std::make_shared<LifeFlag>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeFlag>& Life() const { return life_; }

private:
    std::shared_ptr<LifeFlag> life_;
};

}  // namespace Quillway::Platform
