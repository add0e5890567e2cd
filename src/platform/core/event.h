#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/block_pool.h"

namespace Quillway::Platform {

// An ordered multicast list of callbacks, subscribed and unsubscribed by identity
// (object and member function, or an explicit key). Raising calls the subscribers that were
// present when the raise began, in subscription order; a subscriber may unsubscribe itself or
// others, or subscribe new ones, during a raise without disturbing it: one removed during a raise
// still runs in it, one added does not. The same handler may be subscribed twice and is then
// called twice; unsubscribing removes its latest subscription.
//
// Each subscription takes a block of the engine's pool when made, as does the list when it grows:
// once a level's subscriptions have come and gone, new ones (an ally seated mid-level) reach no
// allocator. A member function is called through the subscription's own key, without a
// std::function. A raise takes its snapshot of the shared subscriptions on the stack (up to
// kInlineSnapshot of them), so raising allocates nothing and the snapshot keeps a removed
// subscription alive until the raise is done, even if the event itself goes away during it.
template <class... Args>
class Event {
public:
    static constexpr std::size_t kInlineSnapshot = 16;

    template <class C>
    void Subscribe(C* object, void (C::*method)(Args...)) {
        Add(object, KeyOf(method), &CallMember<C>, {});
    }
    template <class C>
    void Unsubscribe(C* object, void (C::*method)(Args...)) {
        Remove(object, KeyOf(method));
    }
    // For callbacks that are not member functions: identity is (owner, tag).
    void Subscribe(const void* owner, int tag, std::function<void(Args...)> fn) {
        Add(owner, KeyOf(tag), &CallFunction, std::move(fn));
    }
    void Unsubscribe(const void* owner, int tag) { Remove(owner, KeyOf(tag)); }

    void Raise(Args... args) {
        const std::size_t n = slots_.size();
        if (n == 0) return;
        if (n <= kInlineSnapshot) {
            std::array<SlotPtr, kInlineSnapshot> snapshot;
            std::copy_n(slots_.begin(), n, snapshot.begin());
            for (std::size_t i = 0; i < n; ++i) snapshot[i]->call(*snapshot[i], args...);
        } else {
            std::vector<SlotPtr> snapshot(slots_.begin(), slots_.end());  // more than any shipped event has
            for (auto& s : snapshot) s->call(*s, args...);
        }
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
    // Never changed once made: copies of an event may share them.
    struct Slot {
        const void* owner;
        MethodKey key;
        void (*call)(const Slot&, Args...);
        std::function<void(Args...)> fn;  // empty for a member function
    };
    using SlotPtr = std::shared_ptr<const Slot>;

    template <class C>
    static void CallMember(const Slot& s, Args... a) {
        void (C::*method)(Args...);
        std::memcpy(&method, s.key.bytes, sizeof method);
        (static_cast<C*>(const_cast<void*>(s.owner))->*method)(a...);
    }
    static void CallFunction(const Slot& s, Args... a) { s.fn(a...); }

    void Add(const void* owner, const MethodKey& key, void (*call)(const Slot&, Args...),
             std::function<void(Args...)> fn) {
        slots_.push_back(std::allocate_shared<Slot>(PoolAllocator<Slot>{}, Slot{owner, key, call, std::move(fn)}));
    }
    void Remove(const void* owner, const MethodKey& key) {
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
            if ((*it)->owner == owner && (*it)->key == key) {
                slots_.erase(std::next(it).base());
                return;
            }
        }
    }
    std::vector<SlotPtr, PoolAllocator<SlotPtr>> slots_;
};

}  // namespace Quillway::Platform
