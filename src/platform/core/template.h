#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class ContentDatabase;
class Scene;
class SceneObject;
class Transform;

// A reusable scene fragment (a file under content/templates): objects with their components and
// fields, one of them the root. Copying it into a scene builds fresh objects from the data, so
// every copy starts as authored.
class Template {
public:
    Template(ContentDatabase& db, std::string path, nlohmann::json objects)
        : db_(&db), path_(std::move(path)), objects_(std::move(objects)) {}

    const std::string& Path() const { return path_; }
    const nlohmann::json& Objects() const { return objects_; }
    // The copy's root is placed at the given world pose (under parent, if any) and wakes at once
    // when the scene has started. Returns nullptr, after logging why, when the data is broken.
    SceneObject* Instantiate(Scene& scene, Vec3 position, Quat rotation, Transform* parent = nullptr) const;
    // The rotation authored on the root object (identity when it names none), for copies placed
    // "as the template is turned".
    Quat RootRotation() const;

private:
    ContentDatabase* db_;
    std::string path_;
    nlohmann::json objects_;
};

}  // namespace Quillway::Platform
