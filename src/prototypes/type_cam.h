#pragma once
#include <cstdint>
#include <string>

#include "platform/content/field_codec.h"

// How a CamFollower follows its target.
enum class TypeCam : std::int32_t {
    NotWork = 0,
    Follower = 1,
    Vector = 2,
    MovePoint = 3,
};

// Authored modes are checked at load, so a mistyped number in a scene is a content error that
// names the field instead of an out-of-range error thrown every frame of the level.
template <>
struct Quillway::Platform::FieldCodec<TypeCam> {
    static void Read(const nlohmann::json& j, TypeCam& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_number_integer())
            return ctx.Error(path, "expected an integer (TypeCam 0 to 3), got " + JsonTypeName(j));
        long long v = j.get<long long>();
        if (v < 0 || v > 3)
            return ctx.Error(
                path, "TypeCam " + std::to_string(v) + " is not a mode: 0 NotWork, 1 Follower, 2 Vector, 3 MovePoint");
        out = static_cast<TypeCam>(v);
    }
    static nlohmann::json Write(const TypeCam& v) { return nlohmann::json(static_cast<long long>(v)); }
};
