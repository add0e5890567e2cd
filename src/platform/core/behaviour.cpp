#include "platform/core/behaviour.h"

#include "platform/core/scene.h"

namespace Quillway::Platform {

Behaviour::~Behaviour() = default;

void PrepareBehaviour(Behaviour& b, int executionOrder, unsigned hooks) {
    b.executionOrder_ = executionOrder;
    b.hooks_ = hooks;
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While the object is unattached or inactive, or the scene has not started, only the flag
    // changes and the scene is not told.
    if (!object_ || !object_->GetScene().Started() || !object_->ActiveInHierarchy()) return;
    if (enabled)
        object_->GetScene().Enable(*this);
    else
        object_->GetScene().Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && object_ && !object_->IsDestroyed() && object_->ActiveInHierarchy();
}

void Behaviour::StartTask(FrameTask task) { GetScene().StartTask(*this, std::move(task)); }
void Behaviour::StopAllTasks() { GetScene().StopTasks(*this); }
void Behaviour::Invoke(std::string_view method, float seconds) { GetScene().Invoke(*this, method, seconds); }

}  // namespace Quillway::Platform
