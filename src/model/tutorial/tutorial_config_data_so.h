#pragma once
#include "model/config_data_so.h"
#include "model/tutorial/tutorial_config_data.h"

namespace Quillway::Model::Tutorial {

// The tutorial's configuration asset (registered in model/config_asset_registry.cpp).
class TutorialConfigDataSO : public ConfigDataSO<TutorialConfigData> {
public:
    explicit TutorialConfigDataSO(TutorialConfigData data = {}) : ConfigDataSO<TutorialConfigData>(std::move(data)) {}
};

}  // namespace Quillway::Model::Tutorial
