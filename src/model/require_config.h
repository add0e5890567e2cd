#pragma once
#include "model/config_data_so.h"

namespace Quillway::Model {

// The record of the single configuration asset for R, or nullptr when there is none. The lookup
// has then logged "<asset class>: assets Length is less than one." at error level; the caller
// stops what it was starting and may name the class with ConfigDataSO<R>::AssetClassName().
template <class R>
const R* RequireConfig() {
    auto* asset = ConfigDataSO<R>::Instance();
    return asset ? &asset->Data() : nullptr;
}

}  // namespace Quillway::Model
