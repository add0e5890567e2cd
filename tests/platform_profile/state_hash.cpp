/*
 * Reduces a scene to a number or to text for comparing two runs. Both forms go through
 * ForEachState, which visits the rigid bodies first and the characters after them, so they cover
 * the same values in the same order. StateHash feeds each visit to a Hasher, while StateText
 * writes it as one line.
 */
#include "state_hash.h"

#include <cstdio>
#include <cstring>

#include "character/character_presenter.h"
#include "combat/i_health_system.h"
#include "platform/core/scene.h"
#include "platform/physics/rigid_body.h"

using namespace Quillway::Platform;

namespace Quillway::Testing {

namespace {

// FNV-1a over the bytes fed to it.
class Hasher {
public:
    // Each byte is mixed into the running value before the multiply, so order matters as well as
    // content. The unsigned product wraps by design.
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    void Float(float f) { Bytes(&f, sizeof f); }
    void Int(int i) { Bytes(&i, sizeof i); }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

template <class Visit>
void ForEachState(const Scene& scene, Visit&& visit) {
    for (RigidBody* b : scene.FindAll<RigidBody>(true)) {
        Vec3 p = b->Position(), v = b->Velocity();
        Quat q = b->Rotation();
        // Bodies have no health and pass 0; characters pass no floats, and -1 when they have no
        // health system.
        visit(b->Object().Name(), std::initializer_list<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z}, 0);
    }
    for (auto* c : scene.FindAll<Character::CharacterPresenter>(true)) {
        auto* health = c->GetHealthSystem();
        visit(c->Object().Name(), std::initializer_list<float>{}, health ? health->Health() : -1);
    }
}

}  // namespace

uint64_t StateHash(const Scene& scene) {
    Hasher h;
    ForEachState(scene, [&](const std::string& name, std::initializer_list<float> values, int health) {
        h.Text(name);
        for (float f : values) h.Float(f);
        h.Int(health);
    });
    return h.Value();
}

std::string StateText(const Scene& scene) {
    std::string out;
    ForEachState(scene, [&](const std::string& name, std::initializer_list<float> values, int health) {
        out += name;
        char buf[32];
        for (float f : values) {
            // Nine significant digits tell any two different floats apart, and the longest result
            // fits well within 32 bytes.
            std::snprintf(buf, sizeof buf, " %.9g", f);
            out += buf;
        }
        out += " health " + std::to_string(health) + "\n";
    });
    return out;
}

}  // namespace Quillway::Testing
