#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillway::Platform {

class ContentDatabase;
class Scene;
class SceneObject;

// One problem found in a content file: the file, the JSON path inside it (RFC 6901 style) and
// what is wrong, written for the level designer.
struct LoadError {
    std::string file;
    std::string path;
    std::string message;
    std::string ToString() const { return file + ": " + (path.empty() ? "/" : path) + ": " + message; }
};

// State shared while one file (scene, template instance or asset) is read.
struct LoadContext {
    ContentDatabase* db = nullptr;
    std::string file;
    std::vector<LoadError>* errors = nullptr;
    Scene* scene = nullptr;
    // Ids of the objects of the file being read, for {"ref": id} fields.
    std::unordered_map<long long, SceneObject*>* ids = nullptr;
    // References resolved once every object of the file exists.
    std::vector<std::function<void()>>* deferred = nullptr;
    // Set once the scene being built reached its object cap, so that the cap is reported once.
    bool* overCap = nullptr;

    void Error(const std::string& path, const std::string& message) const {
        if (errors) errors->push_back({file, path, message});
    }
    bool Ok() const { return !errors || errors->empty(); }
};

std::string JsonTypeName(const nlohmann::json& j);

}  // namespace Quillway::Platform
