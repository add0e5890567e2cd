/*
 * Compares the configuration records, as the type registry describes them, with hand-written
 * tables of field names, order and default values. Cases() supplies the tables for the records
 * that hold plain settings; the first test finds each type by name, checks its field list, then
 * builds a record and compares every field as JSON. The later tests cover the records that nest
 * others, values reached directly through the C++ types, and the inheritance rules. Adding,
 * renaming or reordering a field, or changing a default, needs the same change in these tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/camera/camera_config_data.h"
#include "model/car/car_config_data.h"
#include "model/character/character_config_data.h"
#include "model/path/path_config_data.h"
#include "model/tutorial/tutorial_config_data.h"
#include "platform/core/type_registry.h"

using namespace Quillway;
using namespace Quillway::Model;
using nlohmann::json;
using Platform::TypeRegistry;

namespace {

// The designer notes, byte for byte (UTF-8).
const std::string kSpeedToExit = "Скорость передвижения к точке на сцене 'CarLevelExitPoint'";
const std::string kMinDistance =
    "Минимальная дистанция точки пути для перемещения. В основном, чтобы уменьшить дрожание";
const std::string kKnock = "урон при столкновении";
const std::string kFinishAlign = "плавный поворот к финишной точке, размещенной в сцене 'CarFinishPointToAlign'";
const std::string kLake = "время до смерти при прикосновении к триггеру в воде";
const std::string kTargetX = "ось X камеры всегда стремится в этот угол";
const std::string kFinishInfo = "камера двигается к точке размещенной на сцене ''";
const std::string kDamage = "урон от пули или при прикосновении к машине (если враг бегун)";
// The dash is spelled as its three UTF-8 bytes. A hex escape runs on through any hex digits that
// follow it, so the space after the last byte is what ends it.
const std::string kDetecting =
    "Радиус обнаружения машины \xE2\x80\x93 начинается выравнивание к машине лицом";  // en dash
const std::string kShootRadius = "Радиус в котором начинает стрелять в машину";
const std::string kRunAfterCar = "Радиус в котором начинает бежать за машиной";
const std::string kAttackRadius = "Радиус в котором атакует машину дубиной";
const std::string kInputRotation =
    "Скорость поворота при управлении с машины (должна быть такая же как у камеры для удобного прицеливания)";

using Fields = std::vector<std::pair<std::string, json>>;

// The fields that the shooter, runner, boss and ally records share, which come before each
// record's own. The friendly layers are not among them: they stand last in each derived list, and
// the ally's has another name and other values.
Fields CharacterBase() {
    return {{"movementSpeedMax", 3.0},
            {"rotationSmooth", 5.0},
            {"damageDescription", kDamage},
            {"damage", 1},
            {"detectingRadiusDescription", kDetecting},
            {"detectingRadius", 25.0},
            {"health", 1}};
}
// Takes its first list by value and appends to that copy, so base fields keep their place ahead of
// the record's own, the order in which the registry lists them.
Fields Plus(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RecordCase {
    const char* type;
    // A vector of pairs and not a JSON object, because nlohmann's default object sorts its keys
    // and would lose the order under test.
    Fields fields;  // in authored order, with the constructor's values
};

std::vector<RecordCase> Cases() {
    // Braced numbers become JSON arrays, so {13} stands for a list with one layer and {0.0, 0.0}
    // for a two-part vector. An empty field list is a real case too: it requires the record to
    // have no fields at all.
    return {
        {"Quillway.Model.Car.CarConfigData",
         {{"speedMax", 0.0},
          {"speedMaxToLevelExitPointDescription", kSpeedToExit},
          {"speedMaxToLevelExitPoint", 0.0},
          {"minimumDistanceToFollowDescription", kMinDistance},
          {"minimumDistanceToFollow", 1.0},
          {"rotationSmooth", 3.0},
          {"health", 15},
          {"knockDamageDescription", kKnock},
          {"knockDamage", 2},
          {"finishPointSmoothAlignmentDescription", kFinishAlign},
          {"finishPointSmoothAlignment", 1.0},
          {"timeToDeathInLakeDescription", kLake},
          {"timeToDeathInLake", 1.0},
          {"damageLayers", {13, 11}}}},
        {"Quillway.Model.Camera.FollowStateData",
         {{"positionOffset", {0.0, 0.0, 0.0}},
          {"movementDamping", 0.0},
          {"rotationDamping", 2.0},
          {"targetRotationXDescription", kTargetX},
          {"targetRotationX", 0.0},
          {"inputSensivity", 0.0}}},
        {"Quillway.Model.Camera.FinishStateData",
         {{"Info", kFinishInfo},
          {"rotationOffset", {0.0, 0.0, 0.0}},
          {"movementDamping", 0.0},
          {"rotationDamping", 0.0}}},
        {"Quillway.Model.Camera.PathDrawingStateData", {}},
        {"Quillway.Model.Camera.LevelCompeleteStateData", {}},
        {"Quillway.Model.Path.PathConfigData",
         {{"pointMinDistance", 0.5}, {"lineSample", nullptr}, {"raycastMaskLayers", {7, 8, 6}}}},
        {"Quillway.Model.Tutorial.TutorialAnimationStates",
         {{"idleName", "Idle"}, {"drawName", "Draw"}, {"disappearName", "Disappear"}}},
        {"Quillway.Model.Character.ShooterConfigData", Plus(CharacterBase(), {{"randomFireRate", {0.0, 0.0}},
                                                                              {"shootRadiusDescription", kShootRadius},
                                                                              {"shootRadius", 0.0},
                                                                              {"bulletSpeed", 12.5},
                                                                              {"friendlyMask", {13}}})},
        {"Quillway.Model.Character.RunnerConfigData",
         Plus(CharacterBase(),
              {{"moveTowardsRadiusDescription", kRunAfterCar}, {"moveTowardsRadius", 15.0}, {"friendlyMask", {13}}})},
        {"Quillway.Model.Character.BossConfigData", Plus(CharacterBase(), {{"runToCarRadiusDescription", kRunAfterCar},
                                                                           {"runToCarRadius", 15.0},
                                                                           {"attackRadiusDescription", kAttackRadius},
                                                                           {"attackRadius", 5.0},
                                                                           {"friendlyMask", {13}}})},
        {"Quillway.Model.Character.AllyConfigData",
         Plus(CharacterBase(), {{"randomFireRate", {0.0, 0.0}},
                                {"inputRotationDampingDescription", kInputRotation},
                                {"inputRotationDamping", 2.0},
                                {"inputSensivity", 10.0},
                                {"moveTowardsRadiusDescription", kRunAfterCar},
                                {"moveTowardsRadius", 15.0},
                                {"bulletSpeed", 25.0},
                                {"friendlyLayers", {9, 12}}})},
        {"Quillway.Model.Character.BarrelConfigData",
         {{"damage", 5}, {"damageRadius", 3.0}, {"responseLayers", {9, 10, 11}}}},
    };
}

// Each record, freshly built through the registry, lists its fields in order with the
// constructor's values; the notes are authored like any other field.
TEST(ConfigRecords, FreshRecordsHoldTheirDefaultsInAuthoredOrder) {
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.type);
        const Platform::TypeInfo* info = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(info, nullptr);
        // createRecord is empty for a type that cannot be built, such as the abstract character
        // base, so it has to be tested before it is called.
        ASSERT_TRUE(info->createRecord);
        std::vector<std::string> names, expectedNames;
        for (auto& f : info->fields) names.push_back(f.name);
        for (auto& [name, value] : c.fields) expectedNames.push_back(name);
        // The whole lists are compared first, so an extra, missing or moved field shows up here;
        // the loop below looks fields up by name and would not notice an extra or moved one.
        EXPECT_EQ(names, expectedNames);

        // The record comes back as an untyped pointer that this test owns, so it has to go back to
        // destroyRecord of the same TypeInfo, which knows the real type.
        void* record = info->createRecord();
        for (auto& [name, expected] : c.fields) {
            const Platform::FieldInfo* f = info->Field(name);
            ASSERT_NE(f, nullptr) << name;
            json written = f->write(record);
            // Text is unpacked first, and get throws if the field wrote something other than a
            // string. Other values are compared as JSON, where an integer and a floating-point
            // number of equal value match, so 3 equals 3.0.
            if (expected.is_string())
                EXPECT_EQ(written.get<std::string>(), expected.get<std::string>()) << name;
            else
                EXPECT_EQ(written, expected) << name;
        }
        info->destroyRecord(record);
    }
}

TEST(ConfigRecords, TopLevelRecordsNestTheirSettingsRecordsInOrder) {
    struct Nesting {
        const char* type;
        std::vector<std::string> fields;
    };
    // A nested record counts as one field of its parent here. The fields inside the innermost
    // ones, such as the barrel or the follow state, are checked through Cases().
    const Nesting cases[] = {
        {"Quillway.Model.Camera.CameraConfigData",
         {"PathDrawingState", "FollowState", "FinishState", "LevelCompeleteState", "initState"}},
        {"Quillway.Model.Character.CharacterConfigData", {"enemy", "ally", "interactiveObjects"}},
        {"Quillway.Model.Character.EnemyConfigData", {"shooter", "runner", "giantBoss"}},
        {"Quillway.Model.Character.InteractiveObjectsConfigData", {"barrel"}},
        {"Quillway.Model.Tutorial.TutorialConfigData",
         {"pointMinDistance", "lineSample", "appearanceTimer", "animationStates"}},
    };
    for (auto& c : cases) {
        const Platform::TypeInfo* info = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        std::vector<std::string> names;
        for (auto& f : info->fields) names.push_back(f.name);
        EXPECT_EQ(names, c.fields) << c.type;
    }
    Model::Camera::CameraConfigData camera;
    EXPECT_EQ(camera.initState, nullptr);
    Character::CharacterConfigData character;
    // Reached through two levels of nesting, which shows that building the top record also gives
    // the inner ones their constructor values.
    EXPECT_EQ(character.enemy.giantBoss.friendlyMask, (std::vector<int>{13}));
    EXPECT_EQ(character.interactiveObjects.barrel.damage, 5);
}

TEST(ConfigRecords, FreshTutorialRecord) {
    Tutorial::TutorialConfigData t;
    EXPECT_FLOAT_EQ(t.pointMinDistance, 0.5f);
    EXPECT_EQ(t.lineSample, nullptr);
    // Zero is only the starting value; the shipped tutorial asset has to set a positive one, which
    // the shipped configuration test requires.
    EXPECT_FLOAT_EQ(t.appearanceTimer, 0);
    // Nested records are held by value: a fresh one carries the state names' defaults.
    EXPECT_EQ(t.animationStates.idleName, "Idle");
    EXPECT_EQ(t.animationStates.drawName, "Draw");
    EXPECT_EQ(t.animationStates.disappearName, "Disappear");
}

TEST(ConfigRecords, TheCharacterBaseIsAbstractAndEveryTopLevelRecordIsConfigData) {
    // These are checked at compile time, so breaking one of the inheritance rules stops the build
    // of this test program instead of failing a single test.
    static_assert(std::is_abstract_v<Character::CharacterData>);
    static_assert(std::is_base_of_v<IConfigData, Character::CharacterData>);
    static_assert(std::is_base_of_v<IConfigData, Car::CarConfigData>);
    static_assert(std::is_base_of_v<IConfigData, Model::Camera::CameraConfigData>);
    static_assert(std::is_base_of_v<IConfigData, Character::CharacterConfigData>);
    static_assert(std::is_base_of_v<IConfigData, Path::PathConfigData>);
    static_assert(std::is_base_of_v<IConfigData, Tutorial::TutorialConfigData>);
    const Platform::TypeInfo* base = TypeRegistry::Get().Find("Quillway.Model.Character.CharacterData");
    ASSERT_NE(base, nullptr);
    // The abstract base is registered and can be found by name, but it has no createRecord, so a
    // successful Find alone does not mean that a record can be built.
    EXPECT_FALSE(base->createRecord);
}

}  // namespace
