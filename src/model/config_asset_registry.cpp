// The one table of the configuration assets: each concrete class, the type name content's files
// give as their "class", and the asset tool's creation entry and default name. The names and
// entries are those the content was written with; keep them as they are. Each class's fields
// (its record under "_data") and the name the lookup's messages give come from ConfigDataSO's
// Describe.
#include "model/camera/camera_config_data_so.h"
#include "model/car/car_config_data_so.h"
#include "model/character/character_config_data_so.h"
#include "model/economy/economy_config_data_so.h"
#include "model/path/path_config_data_so.h"
#include "model/tutorial/tutorial_config_data_so.h"
#include "platform/content/reflect.h"

namespace Quillway::Model {

namespace {

#define QW_CONFIG_ASSET(Type, Name, Menu, DefaultName)               \
    [[maybe_unused]] const bool QW_CONCAT(registered, __COUNTER__) = \
        Platform::RegisterAssetType<Type>(Name, Menu, DefaultName)

QW_CONFIG_ASSET(Camera::CameraConfigDataSO, "Quillway.Model.Camera.CameraConfigDataSO", "Config/CameraData",
                "CameraData");
QW_CONFIG_ASSET(Car::CarConfigDataSO, "Quillway.Model.Car.CarConfigDataSO", "Config/CarData", "CarData");
QW_CONFIG_ASSET(Character::CharacterConfigDataSO, "Quillway.Model.Character.CharacterConfigDataSO",
                "Config/CharacterData", "CharacterData");
QW_CONFIG_ASSET(Economy::EconomyConfigDataSO, "Quillway.Model.Economy.EconomyConfigDataSO", "Config/EconomyConfigData",
                "EconomyConfigData");
QW_CONFIG_ASSET(Path::PathConfigDataSO, "Quillway.Model.Path.PathConfigDataSO", "Config/PathData", "PathData");
QW_CONFIG_ASSET(Tutorial::TutorialConfigDataSO, "Quillway.Model.Tutorial.TutorialConfigDataSO",
                "Config/TutorialConfigData", "TutorialConfigData");

#undef QW_CONFIG_ASSET

}  // namespace

}  // namespace Quillway::Model
