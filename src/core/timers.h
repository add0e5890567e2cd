#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/i_tickable.h"
#include "core/i_updatable.h"
#include "platform/core/object.h"

namespace Quillway {

// The level's one-shot timer service. A participant starts timers naming itself as context and
// may cancel all of its own at once; time is counted only when the owner ticks the service
// (the level root, once per frame with the scaled frame time, so timers stand still while the
// game is frozen). Everything runs on the main thread; callbacks run inside the tick and may
// start and stop timers of the same service.
class Timers : public IUpdatable {
public:
    class Timer {
    public:
        Timer(ITickable* context, float time, std::function<void()> onEnd);

        float AccumulatedTime = 0;

        float Time() const { return _time; }
        ITickable* Context() const { return _context; }
        const std::function<void()>& OnEnd() const { return _onEnd; }
        bool IsEnd() const { return AccumulatedTime >= _time; }

        // False once a context that is a scene object or behaviour has been destroyed: its
        // timers are then dropped without calling back into it.
        bool ContextAlive() const { return !_contextLife || _contextLife->alive; }

    private:
        float _time;
        ITickable* _context;
        std::function<void()> _onEnd;
        std::shared_ptr<Platform::LifeFlag> _contextLife;
    };

    // Appends a timer; it is first advanced by the next tick.
    void Start(ITickable* context, float time, std::function<void()> onEnd);
    // Removes every timer of `context` without calling its callback.
    void StopAll(ITickable* context);
    // One tick over a snapshot of the list: timers started by a callback wait for the next
    // tick; timers stopped by a callback are still advanced (and may still end) in this one.
    void UpdateLocal(float deltaTime) override;
    // The accumulated time of the earliest started live timer of `context`; 0 when it has none.
    float GetAccumulatedTime(ITickable* context) const;

    int Count() const { return static_cast<int>(_timers.size()); }

private:
    // Shared so that a snapshot keeps a timer alive while a callback removes it from the list.
    std::vector<std::shared_ptr<Timer>> _timers;
    std::vector<std::shared_ptr<Timer>> _snapshot;  // UpdateLocal's copy, kept for its capacity
};

}  // namespace Quillway
