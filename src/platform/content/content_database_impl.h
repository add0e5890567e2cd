#pragma once
// Shared by the files of the content database; not included from outside platform/content.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/content_database.h"
#include "platform/core/load_context.h"

namespace Quillway::Platform {

class SceneObject;

// Removes a template from the expansion chain when its expansion ends, however it ends.
struct Expanding {
    std::vector<std::string>* chain;
    Expanding(ContentDatabase* db, const std::string& path) : chain(db ? &db->ExpandingTemplates() : nullptr) {
        if (chain) chain->push_back(path);
    }
    ~Expanding() {
        if (chain) chain->pop_back();
    }
};

// An asset's or template's key: its path without ".json".
inline std::string StripJson(std::string_view path) {
    std::string p(path);
    if (p.size() > 5 && p.ends_with(".json")) p.resize(p.size() - 5);
    return p;
}

// What one entry of an "objects" array sets on its object (object_fields.cpp).
void ApplyTransform(const nlohmann::json& o, SceneObject& obj, LoadContext& ctx, const std::string& path);
void AddComponents(const nlohmann::json& comps, SceneObject& obj, LoadContext& ctx, const std::string& path);
void ApplyOverrides(const nlohmann::json& overrides, SceneObject& root, LoadContext& ctx, const std::string& path);

}  // namespace Quillway::Platform
