/*
 * Looks for IRecyclerable on the leaving collider's own object and leaves the removal itself to
 * that component.
 */
#include "core/objects_recycler.h"

#include "platform/physics/collider.h"

namespace Quillway {

QW_REGISTER_BEHAVIOUR(ObjectsRecycler, "Quillway.ObjectsRecycler");

void ObjectsRecycler::OnTriggerExit(Platform::Collider& other) {
    if (auto* recyclable = other.Object().GetComponent<IRecyclerable>()) recyclable->Recycle();
}

}  // namespace Quillway
