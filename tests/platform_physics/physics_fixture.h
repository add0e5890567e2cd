/*
 * Builds small physics worlds in code and records what behaviours are told about contacts and
 * triggers. A fixture owns an engine with one new scene; its boxes carry a recorder that appends
 * to one shared list, which tests then search by kind and object names. Because that list outlives
 * a fixture, each new fixture empties it, so two fixtures alive together would mix their reports.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// One physics report as a behaviour saw it.
struct Report {
    std::string kind;   // "contact", "enter" or "exit"
    std::string self;   // the receiving object
    std::string other;  // the other collider's object
    std::string party;  // Collision::object (contacts)
    // Set for contacts only; trigger reports leave it value-initialised.
    Vec3 normal;
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header sees the same list.
inline std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
}

// Names must match exactly and direction matters: a report received by A about B is not counted
// when asking for B about A.
inline int CountReports(const std::string& kind, const std::string& self, const std::string& other) {
    int n = 0;
    for (auto& r : Reports())
        if (r.kind == kind && r.self == self && r.other == other) ++n;
    return n;
}

class Recorder : public Platform::Behaviour {
public:
    void OnContactBegin(const Platform::Collision& c) override {
        // The collision's object can be null, in which case the party is recorded as an empty
        // string.
        Reports().push_back(
            {"contact", Object().Name(), c.collider->Object().Name(), c.object ? c.object->Name() : "", c.normal});
    }
    void OnTriggerEnter(Platform::Collider& other) override {
        Reports().push_back({"enter", Object().Name(), other.Object().Name(), "", {}});
    }
    void OnTriggerExit(Platform::Collider& other) override {
        Reports().push_back({"exit", Object().Name(), other.Object().Name(), "", {}});
    }
};

// A small world: objects with box colliders, optionally bodies, each with a recorder.
class PhysicsFixture {
public:
    // engine_ is declared before scene_ and so is built first, which this initialiser relies on;
    // swapping the two members would use an engine that does not exist yet.
    PhysicsFixture() : scene_(&engine_.NewScene("Physics")) { Reports().clear(); }

    Platform::Scene& scene() { return *scene_; }
    TestEngine& engine() { return engine_; }
    void Frames(int n) { engine_.Frames(n); }

    // The position is in world space even with a parent: under a car at x = 2, a box given x = 1
    // ends up at x = 1, not 3. Without a call to Body the box has no rigid body of its own.
    Platform::SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0,
                               Platform::Transform* parent = nullptr) {
        auto& o = scene_->CreateObject(name, parent);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        o.AddComponent<Recorder>();
        o.AddComponent<Platform::BoxCollider>().size = size;
        return o;
    }
    Platform::SceneObject& Ground(int layer = 0) { return Box("ground", {0, -0.5f, 0}, {40, 1, 40}, layer); }

    Platform::RigidBody& Body(Platform::SceneObject& o, bool kinematic = false) {
        auto& rb = o.AddComponent<Platform::RigidBody>();
        rb.isKinematic = kinematic;
        return rb;
    }
    // Dereferences without a check, so the object must already have a box collider, as those made
    // by Box do.
    Platform::BoxCollider& ColliderOf(Platform::SceneObject& o) { return *o.GetComponent<Platform::BoxCollider>(); }

private:
    TestEngine engine_;
    Platform::Scene* scene_;
};

}  // namespace Quillway::Testing
