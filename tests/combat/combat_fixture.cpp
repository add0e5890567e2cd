/*
 * Builds the scene objects and in-memory templates that combat tests need, without content files.
 * MakeBox puts a ready body straight into a scene, while BulletObjects yields JSON that
 * MakeTemplate can turn into a template.
 */
#include "combat_fixture.h"

#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace QuillwayTest {

SceneObject& MakeBox(Scene& scene, const std::string& name, int layer, Vec3 position, Vec3 size,
                     const std::string& body) {
    SceneObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    if (!body.empty()) {
        auto& rb = o.AddComponent<RigidBody>();
        // Any non-empty text other than "kinematic" gives a dynamic body. Gravity is off either
        // way, so a box stays at its height unless something pushes it.
        rb.isKinematic = body == "kinematic";
        rb.useGravity = false;
    }
    o.AddComponent<BoxCollider>().size = size;
    return o;
}

std::unique_ptr<Template> MakeTemplate(const std::string& path, nlohmann::json objects) {
    // Needs a running engine, since the template is tied to the current engine's content. The
    // caller owns the result.
    return std::make_unique<Template>(Engine::Current().Content(), path, std::move(objects));
}

nlohmann::json BulletObjects(float heightReductionSpeed) {
    return nlohmann::json::parse(R"([{"id": 1, "name": "Bullet", "components": [
        {"type": "Platform.RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "Platform.SphereCollider", "fields": {"radius": 0.1}},
        {"type": "Quillway.Character.Bullet", "fields": {"heightReductionSpeed": )" +
                                 std::to_string(heightReductionSpeed) + "}}]}]");
}

}  // namespace QuillwayTest
