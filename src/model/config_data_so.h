#pragma once
#include <utility>

#include "model/singleton_asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Model {

// A configuration asset: one record T, authored in the asset file under "_data" and shared
// read-only by every reader for the life of the process. Each record type has exactly one
// concrete asset class derived from this one (CarConfigDataSO for CarConfigData, ...), named
// in the one table of model/config_asset_registry.cpp.
template <class T>
class ConfigDataSO : public SingletonAsset<ConfigDataSO<T>> {
public:
    explicit ConfigDataSO(T data) : _data(std::move(data)) {}

    const T& Data() const { return _data; }

    // Describes each concrete class (registered in model/config_asset_registry.cpp): its one field
    // is the record, and its registered name is the one the lookup's messages give.
    template <class Concrete>
    static void Describe(Platform::TypeBuilder<Concrete>& t) {
        t.Field("_data", static_cast<T Concrete::*>(&ConfigDataSO::_data));
        ConfigDataSO::template NameConcreteClass<Concrete>();
    }

protected:
    T _data;
};

}  // namespace Quillway::Model
