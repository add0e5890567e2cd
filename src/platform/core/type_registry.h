#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/load_context.h"

namespace Quillway::Platform {

class Asset;
class Behaviour;
class SceneObject;
class Template;

enum class TypeKind { Behaviour, Asset, Record };

// The values a numeric field may take, declared next to its registration (TypeBuilder::AtLeast,
// Range). Applies to each number of the field: the components of a vector, the channels of a
// colour, the entries of a list. Checked on every read, template overrides included.
struct FieldDomain {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool Declared() const { return std::isfinite(min) || std::isfinite(max); }
    // Never a NaN or an infinity, even where one bound is open: no field means "endless" by it.
    bool Holds(double v) const { return std::isfinite(v) && v >= min && v <= max; }
    std::string Text() const;             // "at least 1", "0 to 1", "at most 5"
    static std::string Number(double v);  // "1431655766", "0.05", "3.4e+38"
};

// What a field that refers to something (a scene object or one of its components, an asset, a
// template) refers to now: tools show it by name, since its written value is null.
struct FieldTarget {
    SceneObject* object = nullptr;
    const Asset* asset = nullptr;
    const Template* templ = nullptr;
    bool operator==(const FieldTarget&) const = default;
};
struct FieldReference {
    enum class Kind { Object, Asset, Template };
    Kind kind = Kind::Object;
    bool list = false;                                                  // a list of references: shown, not assigned
    std::function<std::vector<FieldTarget>(const void* self)> targets;  // one entry per reference
    // Whether a candidate may be referred to (the component the field names is on the object;
    // the asset is of the field's class).
    std::function<bool(const SceneObject&)> objectFits;
    std::function<bool(const Asset&)> assetFits;
    // Points a single reference at the candidate (an empty target clears it); false when it does
    // not fit.
    std::function<bool(void* self, const FieldTarget&)> assign;
};

// One authored field of a registered type: how to read it from JSON and write its default.
struct FieldInfo {
    std::string name;
    std::function<void(void* self, const nlohmann::json&, LoadContext&, const std::string& path)> read;
    std::function<nlohmann::json(const void* self)> write;
    // Shared with the read function, which checks it; set by the builder after the field is added.
    std::shared_ptr<FieldDomain> domain = std::make_shared<FieldDomain>();
    std::type_index valueType = typeid(void);         // the member's type, to walk nested records
    std::shared_ptr<const FieldReference> reference;  // set for fields that refer to something
};

// An entry of the asset tool's creation catalogue (an editor menu entry in other engines).
struct CreationEntry {
    std::string menu;         // e.g. "Config/CarData"
    std::string defaultName;  // e.g. "CarData"
    std::string typeName;
};

struct TypeInfo {
    std::string name;  // the authored type name with dots, e.g. "Quillway.Car.CarPresenter"
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::Record;
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(void*)>, std::less<>> methods;
    std::function<Behaviour&(SceneObject&)> addComponent;  // behaviours
    std::function<std::unique_ptr<Asset>()> createAsset;   // concrete assets
    std::function<void*()> createRecord;                   // records (for writing defaults)
    std::function<void(void*)> destroyRecord;
    // From a Behaviour* / Asset* (by kind; records: the record itself) to a pointer to this type.
    std::function<void*(void*)> fromBase;

    const FieldInfo* Field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

// Type name to factory and field table, like a game's spawn table. Every behaviour and asset
// class that content may name registers once, from a static initialiser next to its code.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::vector<CreationEntry>& Entries() const { return entries_; }
    void AddEntry(CreationEntry e) { entries_.push_back(std::move(e)); }
    std::vector<const TypeInfo*> All() const;

    // Calls a method registered for the behaviour's dynamic type; false when there is none.
    bool CallMethod(Behaviour& target, std::string_view method) const;
    std::string NameOf(const Behaviour& b) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<CreationEntry> entries_;
};

}  // namespace Quillway::Platform
