#pragma once
#include "model/config_data_so.h"
#include "model/tutorial/tutorial_config_data.h"

namespace Quillway::Model::Tutorial {

// The tutorial's configuration asset (creation entry "Config/TutorialConfigData", default name
// "TutorialConfigData").
class TutorialConfigDataSO : public ConfigDataSO<TutorialConfigData> {
public:
    explicit TutorialConfigDataSO(TutorialConfigData data = {}) : ConfigDataSO<TutorialConfigData>(std::move(data)) {}

    static void Describe(Platform::TypeBuilder<TutorialConfigDataSO>& t);
};

}  // namespace Quillway::Model::Tutorial
