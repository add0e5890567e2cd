/*
 * Describes the tutorial asset on top of its ConfigDataSO base and registers it, giving the lookup
 * a concrete class name for its messages.
 */
#include "model/tutorial/tutorial_config_data_so.h"

namespace Quillway::Model::Tutorial {

void TutorialConfigDataSO::Describe(Platform::TypeBuilder<TutorialConfigDataSO>& t) {
    t.Base<ConfigDataSO<TutorialConfigData>>().Entry("Config/TutorialConfigData", "TutorialConfigData");
    NameConcreteClass<TutorialConfigDataSO>();
}

QW_REGISTER_ASSET(TutorialConfigDataSO, "Quillway.Model.Tutorial.TutorialConfigDataSO");

}  // namespace Quillway::Model::Tutorial
