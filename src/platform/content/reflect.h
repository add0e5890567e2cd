#pragma once
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/content/field_codec.h"
#include "platform/core/behaviour.h"
#include "platform/core/type_registry.h"

namespace Quillway::Platform {

class Behaviour;
class SceneObject;

// Declares the authored fields and callable methods of a registered type. A type lists them in a
// public static `Describe(TypeBuilder<Self>&)`:
//
//   static void Describe(Platform::TypeBuilder<CarPresenter>& t) {
//       t.Field("deathVFXRoot", &CarPresenter::deathVFXRoot);
//   }
// Reports each number of a field value outside its declared domain.
template <class M>
void CheckDomain(const M& v, const FieldDomain& d, LoadContext& ctx, const std::string& path) {
    auto one = [&](double x, const std::string& at) {
        if (!d.Holds(x)) ctx.Error(at, "got " + FieldDomain::Number(x) + "; this field is " + d.Text());
    };
    if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
        one(static_cast<double>(v), path);
    } else if constexpr (std::is_same_v<M, Vec2>) {
        one(v.x, path + "/0"), one(v.y, path + "/1");
    } else if constexpr (std::is_same_v<M, Vec3>) {
        one(v.x, path + "/0"), one(v.y, path + "/1"), one(v.z, path + "/2");
    } else if constexpr (std::is_same_v<M, Color4>) {
        one(v.r, path + "/0"), one(v.g, path + "/1"), one(v.b, path + "/2"), one(v.a, path + "/3");
    } else if constexpr (IsVector<M>::value) {
        for (size_t i = 0; i < v.size(); ++i) CheckDomain(v[i], d, ctx, path + "/" + std::to_string(i));
    }
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(const char* name, M T::*member) {
        auto domain = std::make_shared<FieldDomain>();
        info_.fields.push_back(
            FieldInfo{name,
                      [member, domain](void* self, const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
                          M& slot = static_cast<T*>(self)->*member;
                          const size_t before = ctx.errors ? ctx.errors->size() : 0;
                          FieldCodec<M>::Read(j, slot, ctx, path);
                          if (domain->Declared() && (!ctx.errors || ctx.errors->size() == before))
                              CheckDomain(slot, *domain, ctx, path);
                      },
                      [member](const void* self) { return FieldCodec<M>::Write(static_cast<const T*>(self)->*member); },
                      domain, typeid(M)});
        return *this;
    }

    // The domain of the field added last: every number of it at least min (and at most max).
    TypeBuilder& AtLeast(double min) { return Range(min, std::numeric_limits<double>::infinity()); }
    TypeBuilder& Range(double min, double max) {
        FieldDomain& d = *info_.fields.back().domain;
        d.min = min;
        d.max = max;
        return *this;
    }

    // The fields of a base class (declared by its own Describe), in front of this type's own.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo baseInfo;
        TypeBuilder<B> b(baseInfo);
        B::Describe(b);
        for (auto& f : baseInfo.fields) {
            auto read = f.read;
            auto write = f.write;
            info_.fields.push_back(FieldInfo{
                f.name,
                [read](void* self, const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
                    read(static_cast<B*>(static_cast<T*>(self)), j, ctx, path);
                },
                [write](const void* self) { return write(static_cast<const B*>(static_cast<const T*>(self))); },
                f.domain, f.valueType});
        }
        for (auto& [name, m] : baseInfo.methods) info_.methods[name] = m;
        return *this;
    }

    // A method that buttons and delayed calls may name.
    TypeBuilder& Method(const char* name, void (T::*method)()) {
        info_.methods[name] = [method](void* self) { (static_cast<T*>(self)->*method)(); };
        return *this;
    }

    // An entry of the asset tool's creation catalogue.
    TypeBuilder& Entry(const char* menu, const char* defaultName) {
        TypeRegistry::Get().AddEntry({menu, defaultName, info_.name});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
void DescribeInto(TypeInfo& info) {
    TypeBuilder<T> b(info);
    if constexpr (requires { T::Describe(b); }) T::Describe(b);
}

Behaviour& AddBehaviourOf(SceneObject& o, std::unique_ptr<Behaviour> b, int order, unsigned hooks);

template <class T>
bool RegisterBehaviourType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.kind = TypeKind::Behaviour;
    if constexpr (!std::is_abstract_v<T>)
        info.addComponent = [](SceneObject& o) -> Behaviour& {
            return AddBehaviourOf(o, std::make_unique<T>(), T::kExecutionOrder, HooksOf<T>());
        };
    info.fromBase = [](void* base) -> void* { return static_cast<T*>(static_cast<Behaviour*>(base)); };
    TypeInfo& stored = TypeRegistry::Get().Add(std::move(info));
    DescribeInto<T>(stored);
    return true;
}

template <class T>
bool RegisterAssetType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.kind = TypeKind::Asset;
    if constexpr (!std::is_abstract_v<T>)
        info.createAsset = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
    info.fromBase = [](void* base) -> void* { return static_cast<T*>(static_cast<Asset*>(base)); };
    TypeInfo& stored = TypeRegistry::Get().Add(std::move(info));
    DescribeInto<T>(stored);
    return true;
}

// An asset type and its entry in the asset tool's creation catalogue, for a table of types
// registered in one place rather than each in its own Describe.
template <class T>
bool RegisterAssetType(const std::string& name, std::string menu, std::string defaultName) {
    RegisterAssetType<T>(name.c_str());
    TypeRegistry::Get().AddEntry({std::move(menu), std::move(defaultName), name});
    return true;
}

template <class T>
bool RegisterRecordType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.kind = TypeKind::Record;
    if constexpr (!std::is_abstract_v<T>) {
        info.createRecord = []() -> void* { return new T(); };
        info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    }
    info.fromBase = [](void* base) -> void* { return base; };
    TypeInfo& stored = TypeRegistry::Get().Add(std::move(info));
    DescribeInto<T>(stored);
    return true;
}

}  // namespace Quillway::Platform

#define QW_CONCAT_INNER(a, b) a##b
#define QW_CONCAT(a, b) QW_CONCAT_INNER(a, b)
// Register a type under its authored name (dots between namespaces), once, in its .cpp file.
#define QW_REGISTER_BEHAVIOUR(Type, Name)                                      \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterBehaviourType<Type>(Name)
#define QW_REGISTER_ASSET(Type, Name)                                          \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterAssetType<Type>(Name)
#define QW_REGISTER_RECORD(Type, Name)                                         \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterRecordType<Type>(Name)
