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
                      domain, typeid(M), ReferenceOf(member)});
        return *this;
    }

    // The domain of the field added last: every number of it at least min (and at most max).
    TypeBuilder& AtLeast(double min) { return Range(min, std::numeric_limits<double>::infinity()); }
    TypeBuilder& Range(double min, double max) {
        // Applies to the last entry of the list, so it must directly follow the Field it limits;
        // with no field added yet, back() is undefined.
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
                f.domain, f.valueType, ForBase<B>(f.reference)});
        }
        for (auto& [name, m] : baseInfo.methods) info_.methods[name] = m;
        return *this;
    }

    // A method that buttons and delayed calls may name.
    TypeBuilder& Method(const char* name, void (T::*method)()) {
        // Registering a name again replaces the earlier method, so a derived type can override an
        // inherited entry by calling Method after Base.
        info_.methods[name] = [method](void* self) { (static_cast<T*>(self)->*method)(); };
        return *this;
    }

    // An entry of the asset tool's creation catalogue.
    TypeBuilder& Entry(const char* menu, const char* defaultName) {
        // Uses the name in the TypeInfo, which the Register functions set before Describe runs.
        TypeRegistry::Get().AddEntry({menu, defaultName, info_.name});
        return *this;
    }

private:
    template <class B>
    static std::shared_ptr<const FieldReference> ForBase(const std::shared_ptr<const FieldReference>& r) {
        if (!r) return nullptr;
        auto out = std::make_shared<FieldReference>(*r);
        out->targets = [f = r->targets](const void* self) {
            return f(static_cast<const B*>(static_cast<const T*>(self)));
        };
        if (r->assign)
            out->assign = [f = r->assign](void* self, const FieldTarget& to) {
                return f(static_cast<B*>(static_cast<T*>(self)), to);
            };
        return out;
    }

    // Refs to objects and components, pointers to assets and templates.
    template <class R>
    static constexpr bool Refers() {
        if constexpr (IsRef<R>::value) {
            return true;
        } else if constexpr (std::is_pointer_v<R>) {
            using P = std::remove_cv_t<std::remove_pointer_t<R>>;
            if constexpr (std::is_same_v<P, Template>)
                return true;
            else
                return std::is_base_of_v<Asset, P>;
        } else {
            return false;
        }
    }

    template <class M>
    static std::shared_ptr<const FieldReference> ReferenceOf(M T::*member) {
        if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            if constexpr (Refers<E>()) {
                auto r = ReferenceKind<E>();
                r->list = true;
                r->targets = [member](const void* self) {
                    std::vector<FieldTarget> out;
                    for (const E& e : static_cast<const T*>(self)->*member) out.push_back(TargetOf<E>(e));
                    return out;
                };
                return r;
            } else {
                return nullptr;
            }
        } else if constexpr (Refers<M>()) {
            auto r = ReferenceKind<M>();
            r->targets = [member](const void* self) {
                return std::vector<FieldTarget>{TargetOf<M>(static_cast<const T*>(self)->*member)};
            };
            r->assign = [member](void* self, const FieldTarget& to) {
                return AssignTo<M>(static_cast<T*>(self)->*member, to);
            };
            return r;
        } else {
            return nullptr;
        }
    }

    template <class R>
    static std::shared_ptr<FieldReference> ReferenceKind() {
        auto r = std::make_shared<FieldReference>();
        if constexpr (IsRef<R>::value) {
            using Target = typename IsRef<R>::Target;
            r->kind = FieldReference::Kind::Object;
            r->objectFits = [](const SceneObject& o) {
                if constexpr (std::is_same_v<Target, SceneObject> || std::is_same_v<Target, Transform>)
                    return true;
                else
                    return const_cast<SceneObject&>(o).template GetComponent<Target>() != nullptr;
            };
        } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, Template>) {
            r->kind = FieldReference::Kind::Template;
        } else {
            using A = std::remove_cv_t<std::remove_pointer_t<R>>;
            r->kind = FieldReference::Kind::Asset;
            r->assetFits = [](const Asset& a) { return dynamic_cast<const A*>(&a) != nullptr; };
        }
        return r;
    }

    template <class R>
    static FieldTarget TargetOf(const R& v) {
        FieldTarget t;
        if constexpr (IsRef<R>::value) {
            using Target = typename IsRef<R>::Target;
            if (Target* p = v.Get()) {
                if constexpr (std::is_same_v<Target, SceneObject>)
                    t.object = p;
                else if constexpr (std::is_same_v<Target, Transform>)
                    t.object = &p->Owner();
                else if constexpr (std::is_base_of_v<Behaviour, Target>)
                    t.object = &p->Object();
                else if (auto* b = dynamic_cast<Behaviour*>(p))  // an interface a component has
                    t.object = &b->Object();
            }
        } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, Template>) {
            t.templ = v;
        } else {
            t.asset = v;
        }
        return t;
    }

    template <class R>
    static bool AssignTo(R& slot, const FieldTarget& to) {
        if constexpr (IsRef<R>::value) {
            using Target = typename IsRef<R>::Target;
            if (!to.object) {
                slot = nullptr;
            } else if constexpr (std::is_same_v<Target, SceneObject>) {
                slot = to.object;
            } else if constexpr (std::is_same_v<Target, Transform>) {
                slot = &to.object->GetTransform();
            } else {
                Target* c = to.object->template GetComponent<Target>();
                if (!c) return false;
                slot = c;
            }
        } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, Template>) {
            slot = to.templ;
        } else {
            using A = std::remove_pointer_t<R>;
            if (!to.asset) {
                slot = nullptr;
                return true;
            }
            auto* typed = dynamic_cast<const std::remove_cv_t<A>*>(to.asset);
            if (!typed) return false;
            slot = const_cast<A*>(typed);
        }
        return true;
    }

    TypeInfo& info_;
};

// A type without a matching Describe is registered with no fields and no message. One inherited
// from a base takes the base's TypeBuilder and does not match, so a derived type needs its own
// Describe that calls Base.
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
    // An abstract type gets no factory: it can be registered and described, but not created.
    if constexpr (!std::is_abstract_v<T>)
        info.addComponent = [](SceneObject& o) -> Behaviour& {
            return AddBehaviourOf(o, std::make_unique<T>(), T::kExecutionOrder, HooksOf<T>());
        };
    // The pointer must have been made from a Behaviour*. Casting back to that type first lets the
    // step down to T adjust the address; the cast is unchecked, so the object must really be a T.
    info.fromBase = [](void* base) -> void* { return static_cast<T*>(static_cast<Behaviour*>(base)); };
    // Describe must fill the entry inside the registry, since the local info has been moved from.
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
    // Same rule as for behaviours, with Asset as the type the pointer was made from.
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
        // The caller owns the new record and has to release it through destroyRecord, because
        // deleting a void* cannot run T's destructor.
        info.createRecord = []() -> void* { return new T(); };
        info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    }
    // Records share no base class, so the pointer already refers to the record and needs no
    // adjustment.
    info.fromBase = [](void* base) -> void* { return base; };
    TypeInfo& stored = TypeRegistry::Get().Add(std::move(info));
    DescribeInto<T>(stored);
    return true;
}

}  // namespace Quillway::Platform

// The ## operator stops its operands from being expanded. The extra level expands __COUNTER__ to a
// number first, so that each registration in a file gets a variable name of its own.
#define QW_CONCAT_INNER(a, b) a##b
#define QW_CONCAT(a, b) QW_CONCAT_INNER(a, b)
// Register a type under its authored name (dots between namespaces), once, in its .cpp file.
#define QW_REGISTER_BEHAVIOUR(Type, Name)                                      \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterBehaviourType<Type>(Name)
// The bool exists only so that its initialiser makes the call; being static, it cannot clash with
// one of the same name in another source file.
#define QW_REGISTER_ASSET(Type, Name)                                          \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterAssetType<Type>(Name)
#define QW_REGISTER_RECORD(Type, Name)                                         \
    [[maybe_unused]] static const bool QW_CONCAT(qwRegistered_, __COUNTER__) = \
        ::Quillway::Platform::RegisterRecordType<Type>(Name)
