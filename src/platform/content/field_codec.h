/*
 * Converts between JSON values and typed C++ fields, choosing the branch at compile time from the
 * field's type. Read reports mistakes to the LoadContext under a JSON path that gains an index at
 * each array level. Vectors recurse into the codec of their element, and registered classes go
 * through ReadRecord and WriteRecord by their TypeInfo. Asset and template pointers are resolved
 * during the read, while object references are queued on ctx.deferred. That queue has to run after
 * the referenced objects exist and while the fields are still at the same addresses.
 */
#pragma once
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/asset.h"
#include "platform/core/load_context.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/math/color4.h"
#include "platform/math/layer_bits.h"
#include "platform/math/quat.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Template;
class Transform;
class SceneObject;

// Resolution of {"ref": ...} values against the ids of the file being read; defined by the loader.
SceneObject* ResolveObjectRef(const nlohmann::json& value, LoadContext& ctx, const std::string& path);
Asset* LoadAssetRef(const nlohmann::json& value, LoadContext& ctx, const std::string& path);
const Template* LoadTemplateRef(const nlohmann::json& value, LoadContext& ctx, const std::string& path);
void ReadRecord(const TypeInfo& info, void* self, const nlohmann::json& j, LoadContext& ctx, const std::string& path);
nlohmann::json WriteRecord(const TypeInfo& info, const void* self);

// Recognises Ref<T> at compile time and exposes T as Target, which decides whether Read stores the
// found object, its Transform or one of its components.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
// Recognises std::vector with any allocator; Element selects the codec used for the entries.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// Reads one JSON value into a field of type T, reporting mistakes to the context.
// Writes a default value back (for the asset tool).
template <class T>
struct FieldCodec {
    static bool Number(const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
        if (j.is_number()) return true;
        ctx.Error(path, "expected a number, got " + JsonTypeName(j));
        return false;
    }
    // A number a float holds: finite and within the float range (1e39 and beyond are refused).
    static bool Finite(const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
        // The comparison is made in double, before any narrowing: 1e39 is finite as a double and
        // is caught only by the second test. The value must already be known to be a number,
        // because get<double> throws on a string or an array.
        double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) return true;
        ctx.Error(path, "the number " + j.dump() + " is beyond the float range (about 3.4e38)");
        return false;
    }
    // True means j holds exactly n numbers that fit a float, so callers may index it without
    // further checks. A wrong type or length is reported at the path of the array, a number out of
    // range at the path of its element, and the first mistake ends the check.
    static bool Array(const nlohmann::json& j, size_t n, LoadContext& ctx, const std::string& path) {
        if (j.is_array() && j.size() == n) {
            for (size_t i = 0; i < n; ++i) {
                if (!j[i].is_number()) {
                    ctx.Error(path, "expected an array of " + std::to_string(n) + " numbers");
                    return false;
                }
                if (!Finite(j[i], ctx, path + "/" + std::to_string(i))) return false;
            }
            return true;
        }
        ctx.Error(path, "expected an array of " + std::to_string(n) + " numbers, got " + JsonTypeName(j));
        return false;
    }

    // The value as an I when it is a whole number I can hold (an integral float such as 3.0 too).
    template <class I>
    static std::optional<I> FitInteger(const nlohmann::json& j) {
        using Limits = std::numeric_limits<I>;
        // Unsigned has to be tested first, because is_number_integer is also true for unsigned
        // values and reading a huge one as long long would change it. For a uint8_t, 255 passes
        // and 300 falls through to nullopt.
        if (j.is_number_unsigned()) {
            auto v = j.get<unsigned long long>();
            if (v <= static_cast<unsigned long long>(Limits::max())) return static_cast<I>(v);
        } else if (j.is_number_integer()) {
            auto v = j.get<long long>();
            if (v >= static_cast<long long>(Limits::min()) &&
                (v < 0 || static_cast<unsigned long long>(v) <= Limits::max()))
                return static_cast<I>(v);
        } else if (j.is_number_float()) {
            // Compared as doubles: max() + 1 is a power of two, so exact even where max() is not.
            double d = j.get<double>();
            // For a 32-bit int the upper test is d < 2147483648.0, so 2147483647.0 passes and
            // 2147483648.0 fails. For a 64-bit signed I, max() already rounds up to 2^63 and
            // adding 1.0 leaves it there. 3.5 fails the trunc test, and an infinity fails one of
            // the bounds.
            if (d == std::trunc(d) && d >= static_cast<double>(Limits::min()) &&
                d < static_cast<double>(Limits::max()) + 1.0)
                return static_cast<I>(d);
        }
        return std::nullopt;
    }

    // The order of the branches matters. bool is also an integral type, and strings, vectors, Ref
    // and the math types are also classes, so each must be matched before the general branch that
    // would otherwise take it. Scalar, string and vector-math fields keep their previous value
    // when the JSON is refused.
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx, const std::string& path) {
        if constexpr (std::is_same_v<T, bool>) {
            if (j.is_boolean())
                out = j.get<bool>();
            else
                ctx.Error(path, "expected true or false, got " + JsonTypeName(j));
        } else if constexpr (std::is_enum_v<T>) {
            // Stricter than the integral branch: 3.0 is refused here although an int field accepts
            // it. The range tested is that of the underlying type, not the list of enumerators.
            if (!j.is_number_integer())
                ctx.Error(path, "expected an integer (enumeration value), got " + JsonTypeName(j));
            else if (auto v = FitInteger<std::underlying_type_t<T>>(j))
                out = static_cast<T>(*v);
            else
                ctx.Error(path, "enumeration value out of range: " + j.dump());
        } else if constexpr (std::is_integral_v<T>) {
            if (auto v = FitInteger<T>(j))
                out = *v;
            else if (j.is_number())
                ctx.Error(path, "expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                                    std::to_string(std::numeric_limits<T>::max()) + ", got " + j.dump());
            else
                ctx.Error(path, "expected an integer, got " + JsonTypeName(j));
        } else if constexpr (std::is_floating_point_v<T>) {
            // Number runs first so that Finite never sees a value that is not a number. The float
            // limit applies to float fields only; a double field takes larger values such as 1e39.
            if (Number(j, ctx, path) && (!std::is_same_v<T, float> || Finite(j, ctx, path))) out = j.get<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (j.is_string())
                out = j.get<std::string>();
            else
                ctx.Error(path, "expected a string, got " + JsonTypeName(j));
        } else if constexpr (std::is_same_v<T, Vec2>) {
            if (Array(j, 2, ctx, path)) out = {j[0].get<float>(), j[1].get<float>()};
        } else if constexpr (std::is_same_v<T, Vec3>) {
            if (Array(j, 3, ctx, path)) out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        } else if constexpr (std::is_same_v<T, Quat>) {
            // Euler angles in degrees.
            if (Array(j, 3, ctx, path)) out = Quat::Euler(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        } else if constexpr (std::is_same_v<T, Color4>) {
            if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
                // Every component is checked before out is assigned, so one bad number leaves the
                // whole colour as it was. Three components give an alpha of 1: [1, 0, 0] becomes
                // (1, 0, 0, 1).
                for (size_t i = 0; i < j.size(); ++i) {
                    if (!j[i].is_number()) return ctx.Error(path, "expected [r, g, b] or [r, g, b, a] numbers in 0..1");
                    if (!Finite(j[i], ctx, path + "/" + std::to_string(i))) return;
                }
                out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                       j.size() == 4 ? j[3].get<float>() : 1.0f};
            } else {
                ctx.Error(path, "expected a colour [r, g, b] or [r, g, b, a], got " + JsonTypeName(j));
            }
        } else if constexpr (std::is_same_v<T, LayerBits>) {
            if (j.is_number_integer())
                out = LayerBits(j.get<uint32_t>());
            else if (j.is_array()) {
                std::vector<int> layers;
                // Going through the vector codec gives a bad entry an error path with its own
                // index.
                FieldCodec<std::vector<int>>::Read(j, layers, ctx, path);
                out = LayerBits::FromList(layers);
            } else
                ctx.Error(path, "expected a layer mask (integer) or a list of layers, got " + JsonTypeName(j));
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return ctx.Error(path, "expected an array, got " + JsonTypeName(j));
            // Clearing before resizing makes each element start from its default, so an entry that
            // fails to read does not show a leftover from the old list. The full size is set
            // before any element is read because a deferred reference keeps the address of its
            // element, and growing the vector later would move it.
            out.clear();
            out.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i)
                FieldCodec<typename IsVector<T>::Element>::Read(j[i], out[i], ctx, path + "/" + std::to_string(i));
        } else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            if (j.is_null()) {
                out = nullptr;
                return;
            }
            // The queued lambda runs after this call has returned, so it owns copies of the
            // context, the value and the path. Only the slot is a raw address: the object holding
            // the field must not be moved or destroyed before the queue has run.
            T* slot = &out;
            LoadContext copy = ctx;
            nlohmann::json value = j;
            ctx.deferred->push_back([slot, copy, value, path]() mutable {
                SceneObject* o = ResolveObjectRef(value, copy, path);
                // An unresolved reference leaves the slot unchanged.
                if (!o) return;
                if constexpr (std::is_same_v<Target, SceneObject>) {
                    *slot = o;
                } else if constexpr (std::is_same_v<Target, Transform>) {
                    *slot = &o->GetTransform();
                } else {
                    // An object without the wanted component is reported, and the slot becomes
                    // null.
                    Target* t = o->template GetComponent<Target>();
                    if (!t) copy.Error(path, "object '" + o->Name() + "' has no component of the referenced type");
                    *slot = t;
                }
            });
        } else if constexpr (std::is_pointer_v<T> &&
                             std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, Template>) {
            // This branch must precede the asset one: Template is only forward-declared in this
            // header, and is_base_of needs a complete type.
            out = j.is_null() ? nullptr : LoadTemplateRef(j, ctx, path);
        } else if constexpr (std::is_pointer_v<T> &&
                             std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<T>>>) {
            using A = std::remove_cv_t<std::remove_pointer_t<T>>;
            if (j.is_null()) {
                out = nullptr;
                return;
            }
            Asset* a = LoadAssetRef(j, ctx, path);
            // A failed load keeps the previous pointer, whereas an asset of the wrong class is
            // reported and sets the field to null below.
            if (!a) return;
            auto* typed = dynamic_cast<A*>(a);
            if (!typed)
                ctx.Error(path, "asset '" + a->AssetPath() + "' of class " + a->ClassName() +
                                    " is not of the expected class");
            out = typed;
        } else if constexpr (std::is_class_v<T>) {
            // Records are found by their C++ type, so T must have been registered before the first
            // read of such a field.
            const TypeInfo* info = TypeRegistry::Get().Find(typeid(T));
            if (!info) return ctx.Error(path, "internal: record type is not registered");
            ReadRecord(*info, &out, j, ctx, path);
        } else {
            // The condition depends on T, so the assertion fires only when an unsupported type
            // really reaches this branch.
            static_assert(sizeof(T) == 0, "no content codec for this field type");
        }
    }

    // Produces forms that Read accepts for the same type, for example an enumeration as an
    // integer, which is the only form Read takes for it.
    static nlohmann::json Write(const T& v) {
        using nlohmann::json;
        if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, std::string>) {
            return json(v);
        } else if constexpr (std::is_enum_v<T>) {
            return json(static_cast<long long>(v));
        } else if constexpr (std::is_integral_v<T>) {
            return json(v);
        } else if constexpr (std::is_same_v<T, Vec2>) {
            return json::array({v.x, v.y});
        } else if constexpr (std::is_same_v<T, Vec3>) {
            return json::array({v.x, v.y, v.z});
        } else if constexpr (std::is_same_v<T, Quat>) {
            // Written as three Euler angles, matching the three-number array Read expects, not as
            // the four components of the quaternion.
            Vec3 e = v.EulerAngles();
            return json::array({e.x, e.y, e.z});
        } else if constexpr (std::is_same_v<T, Color4>) {
            return json::array({v.r, v.g, v.b, v.a});
        } else if constexpr (std::is_same_v<T, LayerBits>) {
            return json(v.value);
        } else if constexpr (IsVector<T>::value) {
            json a = json::array();
            for (auto& e : v) a.push_back(FieldCodec<typename IsVector<T>::Element>::Write(e));
            return a;
        } else if constexpr (IsRef<T>::value || std::is_pointer_v<T>) {
            // The target of a reference or pointer is not written; Read takes null as a cleared
            // field.
            return nullptr;
        } else {
            const TypeInfo* info = TypeRegistry::Get().Find(typeid(T));
            // An unregistered class gives an empty object here, while Read reports an error for
            // it.
            return info ? WriteRecord(*info, &v) : json::object();
        }
    }
};

}  // namespace Quillway::Platform
