/*
 * Keeps one-shot timers in start order and advances a copy of that list each tick, so callbacks
 * can change the list while it is being walked. A timer leaves the list when it ends, when StopAll
 * names its context, or when a tick finds its context destroyed.
 */
#include "core/timers.h"

#include <algorithm>

namespace Quillway {

namespace {

std::shared_ptr<Platform::LifeFlag> LifeOfContext(const ITickable* context) {
    // A context that is not a Platform::Object gives null, which ContextAlive reads as alive: its
    // timers run until they end or StopAll removes them.
    auto* object = dynamic_cast<const Platform::Object*>(context);
    return object ? object->Life() : nullptr;
}

}  // namespace

Timers::Timer::Timer(ITickable* context, float time, std::function<void()> onEnd)
    : _time(time), _context(context), _onEnd(std::move(onEnd)), _contextLife(LifeOfContext(context)) {}

void Timers::Start(ITickable* context, float time, std::function<void()> onEnd) {
    _timers.push_back(std::make_shared<Timer>(context, time, std::move(onEnd)));
}

void Timers::StopAll(ITickable* context) {
    std::erase_if(_timers, [context](const std::shared_ptr<Timer>& t) { return t->Context() == context; });
}

void Timers::UpdateLocal(float deltaTime) {
    _snapshot.assign(_timers.begin(), _timers.end());
    for (const std::shared_ptr<Timer>& timer : _snapshot) {
        auto remove = [this, &timer] {
            auto it = std::find(_timers.begin(), _timers.end(), timer);
            if (it != _timers.end()) _timers.erase(it);
        };
        if (!timer->ContextAlive()) {
            remove();
            continue;
        }
        timer->AccumulatedTime += deltaTime;
        if (timer->Time() <= timer->AccumulatedTime) {
            // Removed before the callback runs, so a timer the callback starts for the same
            // context is the one GetAccumulatedTime can find.
            remove();
            if (timer->OnEnd()) timer->OnEnd()();
        }
    }
    _snapshot.clear();
}

float Timers::GetAccumulatedTime(ITickable* context) const {
    for (const std::shared_ptr<Timer>& t : _timers)
        if (t->Context() == context && t->ContextAlive()) return t->AccumulatedTime;
    return 0;
}

}  // namespace Quillway
