/*
 * Feeds a scene's live objects and then the stored counters into one hasher; the order of feeding
 * is part of the result.
 */
#include "platform/core/state_hash.h"

#include <cstdio>

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace Quillway::Platform {

std::string StateHasher::Hex() const {
    // Sixteen zero-padded digits and the terminator take 17 of the 20 bytes.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
}

uint64_t HashSceneState(const Scene& scene, const std::map<std::string, int>& counters) {
    StateHasher h;
    h.Text(scene.Name());
    for (auto& object : scene.Objects()) {
        // A destroyed object can still be listed until the frame's end.
        if (object->IsDestroyed()) continue;
        h.Text(object->Name());
        h.Int(object->ActiveSelf() ? 1 : 0);
        const Transform& t = object->GetTransform();
        Vec3 p = t.LocalPosition(), s = t.LocalScale();
        Quat q = t.LocalRotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) h.Float(f);
        for (auto& component : object->Components())
            if (auto* hashed = dynamic_cast<const IHashedState*>(component.get())) hashed->HashState(h);
    }
    // The map iterates in key order, so the order of insertion cannot change the hash.
    for (auto& [key, value] : counters) {
        h.Text(key);
        h.Int(value);
    }
    return h.Value();
}

}  // namespace Quillway::Platform
