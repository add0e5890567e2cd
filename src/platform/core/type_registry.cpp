#include "platform/core/type_registry.h"

#include <cmath>
#include <cstdio>

#include "platform/core/behaviour.h"

namespace Quillway::Platform {

std::string FieldDomain::Number(double v) {
    char text[32];
    // A whole number in full: a price of 1431655766 read as 1.43166e+09 hides the slip.
    if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string FieldDomain::Text() const {
    if (std::isfinite(min) && std::isfinite(max)) return Number(min) + " to " + Number(max);
    if (std::isfinite(min)) return "at least " + Number(min);
    if (std::isfinite(max)) return "at most " + Number(max);
    return "any value";
}

// Built on the first call, so static initialisers in other files can register in whatever order
// they run.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// The info lives on the heap, so the returned reference stays valid while the maps grow.
TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo& ref = *owned;
    byType_[ref.type] = &ref;
    byName_[ref.name] = std::move(owned);
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : byName_) out.push_back(info.get());
    return out;
}

bool TypeRegistry::CallMethod(Behaviour& target, std::string_view method) const {
    const TypeInfo* info = Find(typeid(target));
    if (!info) return false;
    auto it = info->methods.find(method);
    if (it == info->methods.end()) return false;
    // Registered methods take an untyped pointer, so fromBase must first turn the Behaviour
    // pointer into one to the registered type.
    it->second(info->fromBase(&target));
    return true;
}

// An unregistered type falls back to the compiler's own spelling.
std::string TypeRegistry::NameOf(const Behaviour& b) const {
    const TypeInfo* info = Find(typeid(b));
    return info ? info->name : typeid(b).name();
}

Behaviour& AddBehaviourOf(SceneObject& o, std::unique_ptr<Behaviour> b, int order, unsigned hooks);

}  // namespace Quillway::Platform
