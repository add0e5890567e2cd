/*
 * Binds the combined character tuning to a creatable asset; the shared base carries the data, and
 * this type adds its entry and name.
 */
#include "model/character/character_config_data_so.h"

namespace Quillway::Model::Character {

void CharacterConfigDataSO::Describe(Platform::TypeBuilder<CharacterConfigDataSO>& t) {
    t.Base<ConfigDataSO<CharacterConfigData>>().Entry("Config/CharacterData", "CharacterData");
    NameConcreteClass<CharacterConfigDataSO>();
}

QW_REGISTER_ASSET(CharacterConfigDataSO, "Quillway.Model.Character.CharacterConfigDataSO");

}  // namespace Quillway::Model::Character
