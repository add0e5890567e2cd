#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/object.h"

namespace Quillway::Platform {

class Transform;
const std::shared_ptr<LifeFlag>& LifeOfTransform(const Transform* t);

template <class T>
std::shared_ptr<LifeFlag> LifeOf(const T* p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return p->Life();
    } else if constexpr (std::is_same_v<std::remove_cv_t<T>, Transform>) {
        return LifeOfTransform(p);
    } else {
        // Interfaces implemented by behaviours.
        auto* o = dynamic_cast<const Object*>(p);
        return o ? o->Life() : nullptr;
    }
}

// A non-owning reference to a scene object, transform, behaviour or an interface of one.
// It reads as empty once its object has been destroyed (removed at the end of a frame).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(LifeOf(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeFlag> life_;
};

}  // namespace Quillway::Platform
