#pragma once
#include <utility>

#include "model/singleton_asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Model {

// A configuration asset: one record T, authored in the asset file under "_data" and shared
// read-only by every reader for the life of the process. Each record type has exactly one
// concrete asset class derived from this one (CarConfigDataSO for CarConfigData, ...).
template <class T>
class ConfigDataSO : public SingletonAsset<ConfigDataSO<T>> {
public:
    explicit ConfigDataSO(T data) : _data(std::move(data)) {}

    const T& Data() const { return _data; }

    static void Describe(Platform::TypeBuilder<ConfigDataSO>& t) { t.Field("_data", &ConfigDataSO::_data); }

protected:
    T _data;
};

}  // namespace Quillway::Model
