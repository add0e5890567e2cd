#include "prototypes/event_data.h"

#include "platform/content/reflect.h"

using namespace Quillway;
using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(EventData, "EventData");

namespace {

// Unit length, or (0, 0) for a vector too short to have a direction.
Vec2 Normalized(Vec2 v) {
    float length = v.Length();
    return length > 1e-5f ? v / length : Vec2{};
}

}  // namespace

void EventData::Describe(TypeBuilder<EventData>& t) { t.Field("Speed", &EventData::Speed); }

void EventData::Awake() { _mcThis = this; }

void EventData::OnDrag(const PointerEvent& e) {
    Data = e;
    DataNormal = Normalized(e.delta);
    DataDelta = e.delta * Speed;
}

void EventData::OnPointerDown(const PointerEvent& e) {
    DataNormal = Normalized(e.delta);
    Data = e;
    // Scales the direction, not the delta: with Speed 0.2, (3, 4) gives (0.12, 0.16) here but
    // (0.6, 0.8) in OnDrag.
    DataDelta = DataNormal * Speed;
}

void EventData::Update() {
    if (DataDelta == _last) {
        DataDelta = {0, 0};
        DataNormal = {0, 0};
    }
    _last = DataDelta;
}
