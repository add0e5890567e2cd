// Registration of the level's plain markers; their behaviour lives in their headers.
#include "camera/camera_finish_point.h"
#include "car/car_finish_point.h"
#include "car/car_level_exit_point.h"
#include "car/trunk_target_point.h"
#include "character/ally_mark.h"
#include "character/body_targer.h"
#include "core/level_complete_vfx.h"
#include "core/parent_detacher.h"

namespace Quillway {
// The root looks up the finish, exit and camera points in the scene and refuses to start without
// their target points; it looks for TrunkTargetPoint and BodyTarger on the car's own object.
QW_REGISTER_BEHAVIOUR(Car::CarFinishPoint, "Quillway.Car.CarFinishPoint");
QW_REGISTER_BEHAVIOUR(Car::CarLevelExitPoint, "Quillway.Car.CarLevelExitPoint");
QW_REGISTER_BEHAVIOUR(Car::TrunkTargetPoint, "Quillway.Car.TrunkTargetPoint");
QW_REGISTER_BEHAVIOUR(Quillway::Camera::CameraFinishPoint, "Quillway.Camera.CameraFinishPoint");
QW_REGISTER_BEHAVIOUR(Character::BodyTarger, "Quillway.Character.BodyTarger");
// The root hides these marks once the road is drawn.
QW_REGISTER_BEHAVIOUR(Character::AllyMark, "Quillway.Character.AllyMark");
// Switched on by the root when the boss dies; its search includes inactive objects.
QW_REGISTER_BEHAVIOUR(LevelCompleteVFX, "Quillway.LevelCompleteVFX");
QW_REGISTER_BEHAVIOUR(ParentDetacher, "Quillway.ParentDetacher");
}  // namespace Quillway
