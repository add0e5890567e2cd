#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/type_registry.h"
#include "support/nav_workers.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// Sets authored fields by their content names, as a scene file would (values only, no refs).
template <class T>
void Author(T& behaviour, const nlohmann::json& fields) {
    const Platform::TypeInfo* info = Platform::TypeRegistry::Get().Find(typeid(T));
    ASSERT_NE(info, nullptr);
    std::vector<Platform::LoadError> errors;
    Platform::LoadContext ctx;
    ctx.errors = &errors;
    for (auto& [name, value] : fields.items()) {
        const Platform::FieldInfo* field = info->Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->read(&behaviour, value, ctx, "/" + name);
    }
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace Quillway::Testing
