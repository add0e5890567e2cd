#pragma once
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/content/asset.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"

namespace Quillway::Model {

// The base of every asset of which the game expects exactly one in the content folder "Config".
// `Instance` finds it by class on first use and caches it per closed type T; readers ask again
// whenever they need it instead of keeping it. The cache is a Ref, so it reads empty once the
// platform has unloaded the asset (its engine and content database are gone) and the next call
// searches again.
template <class T>
class SingletonAsset : public Platform::Asset {
public:
    // The single asset of class T in "Config", or nullptr after logging an error.
    static T* Instance();

    // The name used in the lookup's messages: the registered name of the concrete class that the
    // lookup finds (e.g. "Quillway.Model.Car.CarConfigDataSO"), else T's own registered name.
    static std::string AssetClassName();

    // Empties the cache, so that tests can look up the same class in another content folder.
    static void ResetInstanceForTests() { _instance = nullptr; }

protected:
    SingletonAsset() = default;

    // Names the concrete class derived from T for the lookup's messages. Called from the Describe
    // that runs when that class is registered (ConfigDataSO's, for the configuration assets).
    template <class Concrete>
    static void NameConcreteClass() {
        static_assert(std::is_base_of_v<T, Concrete>);
        if (const auto* info = Platform::TypeRegistry::Get().Find(typeid(Concrete))) _className = info->name.c_str();
    }

private:
    static inline Platform::Ref<T> _instance;
    // A plain pointer into the registry (which keeps its names for the life of the process), so
    // that it is constant-initialised and the registration, a static initialiser, may set it.
    static inline const char* _className = nullptr;
};

template <class T>
std::string SingletonAsset<T>::AssetClassName() {
    if (_className) return _className;
    if (const auto* info = Platform::TypeRegistry::Get().Find(typeid(T))) return info->name;
    return typeid(T).name();
}

template <class T>
T* SingletonAsset<T>::Instance() {
    if (T* cached = _instance.Get()) return cached;
    std::vector<T*> assets;
    if (Platform::Engine::HasCurrent()) {
        std::vector<Platform::LoadError> errors;
        assets = Platform::Engine::Current().Content().template LoadAll<T>("Config", errors);
        for (const auto& e : errors) Platform::Log::Error(e.ToString());
    }
    if (assets.empty()) {
        Platform::Log::Error(AssetClassName() + ": assets Length is less than one.");
        return nullptr;
    }
    if (assets.size() > 1)
        Platform::Log::Warning(AssetClassName() +
                               ": Multiple instances is found in the Recources. Returned first found.");
    _instance = assets.front();
    return assets.front();
}

}  // namespace Quillway::Model
