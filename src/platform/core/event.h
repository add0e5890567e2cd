#pragma once
#include <cstring>
#include <functional>
#include <vector>

namespace Quillway::Platform {

// An ordered multicast list of callbacks, subscribed and unsubscribed by identity
// (object and member function, or an explicit key). Raising calls the subscribers that were
// present when the raise began, in subscription order; a subscriber may unsubscribe itself or
// others, or subscribe new ones, during a raise without disturbing it. The same handler may be
// subscribed twice and is then called twice; unsubscribing removes its latest subscription.
template <class... Args>
class Event {
public:
    template <class C>
    void Subscribe(C* object, void (C::*method)(Args...)) {
        slots_.push_back({object, KeyOf(method), [object, method](Args... a) { (object->*method)(a...); }});
    }
    template <class C>
    void Unsubscribe(C* object, void (C::*method)(Args...)) {
        Remove(object, KeyOf(method));
    }
    // For callbacks that are not member functions: identity is (owner, tag).
    void Subscribe(const void* owner, int tag, std::function<void(Args...)> fn) {
        MethodKey key{};
        std::memcpy(key.bytes, &tag, sizeof tag);
        slots_.push_back({owner, key, std::move(fn)});
    }
    void Unsubscribe(const void* owner, int tag) {
        MethodKey key{};
        std::memcpy(key.bytes, &tag, sizeof tag);
        Remove(owner, key);
    }

    void Raise(Args... args) {
        if (slots_.empty()) return;
        // Copy the callbacks first: a callback may change the list (C#-style invocation list).
        std::vector<std::function<void(Args...)>> snapshot;
        snapshot.reserve(slots_.size());
        for (auto& s : slots_) snapshot.push_back(s.fn);
        for (auto& fn : snapshot) fn(args...);
    }
    bool HasSubscribers() const { return !slots_.empty(); }
    int SubscriberCount() const { return static_cast<int>(slots_.size()); }
    void Clear() { slots_.clear(); }

private:
    struct MethodKey {
        alignas(8) unsigned char bytes[16];
        bool operator==(const MethodKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    };
    template <class M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey::bytes));
        MethodKey key{};
        std::memcpy(key.bytes, &method, sizeof method);
        return key;
    }
    void Remove(const void* owner, const MethodKey& key) {
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
            if (it->owner == owner && it->key == key) {
                slots_.erase(std::next(it).base());
                return;
            }
        }
    }
    struct Slot {
        const void* owner;
        MethodKey key;
        std::function<void(Args...)> fn;
    };
    std::vector<Slot> slots_;
};

}  // namespace Quillway::Platform
