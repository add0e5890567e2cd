/*
 * Checks how the configuration lookup finds an asset by class, caches it, reports missing or
 * duplicate ones and hands its data to RequireConfig. A fixture test writes JSON into a temporary
 * folder, starts the engine with Engine(), then captures the log and looks assets up, so the
 * captured lines come from the lookup and not from start-up. The cached pointers are static and
 * shared by all tests in the process, which is why they are reset around each test. The last test
 * runs the same lookups on the shipped content instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "camera/camera_state.h"
#include "model/camera/camera_config_data_so.h"
#include "model/car/car_config_data_so.h"
#include "model/character/character_config_data_so.h"
#include "model/path/path_config_data_so.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data_so.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/line_renderer.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Model;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

using CarAsset = ConfigDataSO<Car::CarConfigData>;
using PathAsset = ConfigDataSO<Path::PathConfigData>;

const char* kCarMissing = "Quillway.Model.Car.CarConfigDataSO: assets Length is less than one.";
const char* kPathMissing = "Quillway.Model.Path.PathConfigDataSO: assets Length is less than one.";
// Compared for equality with the logged text, so it has to match the message letter for letter,
// spelling included.
const char* kCarSeveral =
    "Quillway.Model.Car.CarConfigDataSO: Multiple instances is found in the Recources. Returned first found.";

// std::to_string writes a float with six decimals, so 8 becomes 8.000000, which is still a valid
// JSON number.
std::string CarAssetJson(float speedMax) {
    return R"({"class": "Quillway.Model.Car.CarConfigDataSO", "fields": {"_data": {"speedMax": )" +
           std::to_string(speedMax) + "}}}";
}
// The empty _data object leaves the constructor's values in place.
const char* kPathAssetJson = R"({"class": "Quillway.Model.Path.PathConfigDataSO", "fields": {"_data": {}}})";

// A camera state that does nothing, standing in for the real states in reference tests.
class StillState : public Quillway::Camera::CameraState {
public:
    // Adds no fields of its own; the _nextState that a test below sets on this class is accepted
    // through the base.
    static void Describe(Platform::TypeBuilder<StillState>& t) { t.Base<Quillway::Camera::CameraState>(); }
};
QW_REGISTER_ASSET(StillState, "Test.Camera.StillState");

// Each closed ConfigDataSO type keeps its own cache, so a configuration type newly used in these
// tests needs its own line here.
void ResetAllCaches() {
    CarAsset::ResetInstanceForTests();
    PathAsset::ResetInstanceForTests();
    ConfigDataSO<Model::Camera::CameraConfigData>::ResetInstanceForTests();
    ConfigDataSO<Character::CharacterConfigData>::ResetInstanceForTests();
    ConfigDataSO<Tutorial::TutorialConfigData>::ResetInstanceForTests();
}

// A temporary content folder and an engine over it; every lookup cache starts empty.
class ConfigLookup : public ::testing::Test {
protected:
    void SetUp() override { ResetAllCaches(); }
    // Runs before the members are destroyed, so the caches are emptied while their assets still
    // exist and no later test can receive a pointer into an unloaded engine.
    void TearDown() override { ResetAllCaches(); }
    // Starts the engine on the first call and returns the same one afterwards. Tests write their
    // content before that call, so that the engine starts over a complete folder.
    Testing::TestEngine& Engine() {
        if (!engine_) engine_.emplace(content_.Root());
        return *engine_;
    }
    Testing::TempContent content_;
    // Declared after content_ so that it is destroyed first, while its folder is still there.
    std::optional<Testing::TestEngine> engine_;
};

TEST_F(ConfigLookup, SecondCallReturnsTheCachedAssetWithoutSearching) {
    content_.Write("Config/CarData.json", CarAssetJson(8));
    Engine();
    LogCapture log;
    CarAsset* first = CarAsset::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->Data().speedMax, 8);
    // With the file gone, a second search would find nothing and log an error.
    std::filesystem::remove(content_.Root() / "Config/CarData.json");
    EXPECT_EQ(CarAsset::Instance(), first);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigLookup, SeveralAssetsWarnOnceAndTheFirstInFileOrderIsUsed) {
    content_.Write("Config/A_Car.json", CarAssetJson(1));
    content_.Write("Config/B_Car.json", CarAssetJson(2));
    content_.Write("Config/C_Path.json", kPathAssetJson);  // another class in the folder: ignored
    Engine();
    LogCapture log;
    CarAsset* found = CarAsset::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->AssetName(), "A_Car");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, kCarSeveral);
    // Emptied so that the next check sees the second call alone: a cached result repeats no
    // warning.
    log.Clear();
    EXPECT_EQ(CarAsset::Instance(), found);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigLookup, MissingAssetLogsTheErrorOnEveryCall) {
    content_.Write("Config/CarData.json", CarAssetJson(8));
    Engine();
    LogCapture log;
    EXPECT_EQ(PathAsset::Instance(), nullptr);
    // RequireConfig goes through the same lookup and logs the same error, so two calls give two
    // lines: a failed search is not remembered.
    EXPECT_EQ(RequireConfig<Path::PathConfigData>(), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    for (auto& line : log.Lines()) {
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.text, kPathMissing);
    }
    // The cache of one closed type does not serve another.
    EXPECT_NE(CarAsset::Instance(), nullptr);
    EXPECT_EQ(PathAsset::AssetClassName(), "Quillway.Model.Path.PathConfigDataSO");
}

TEST_F(ConfigLookup, NoConfigFolderOrNoEngineIsAMissingAsset) {
    {
        // The inner scope ends this capture before the engine starts, so the second capture has to
        // see its own error and cannot pass on this one.
        LogCapture log;
        EXPECT_EQ(CarAsset::Instance(), nullptr);  // no engine is running
        EXPECT_TRUE(log.Contains(kCarMissing, LogLevel::Error));
    }
    // Nothing was written to content_, so the engine runs over a folder without Config.
    Engine();
    LogCapture log;
    EXPECT_EQ(CarAsset::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(kCarMissing, LogLevel::Error));
}

TEST_F(ConfigLookup, AnAssetUnloadedWithItsEngineIsSearchedAgain) {
    content_.Write("Config/CarData.json", CarAssetJson(8));
    Engine();
    ASSERT_NE(CarAsset::Instance(), nullptr);
    engine_.reset();  // the platform unloads every asset

    Testing::TempContent other;
    // A speed of 3 instead of 8 tells the new asset from the unloaded one; a stale cache entry
    // could not give this value.
    other.Write("Config/CarData.json", CarAssetJson(3));
    Testing::TestEngine second(other.Root());
    LogCapture log;
    CarAsset* again = CarAsset::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->Data().speedMax, 3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigLookup, ProblemsInConfigFilesAreLoggedWithFileAndPath) {
    content_.Write(
        "Config/CarData.json",
        R"({"class": "Quillway.Model.Car.CarConfigDataSO", "fields": {"_data": {"speedMax": "fast", "health": 20}}})");
    // A file with an unknown class is reported but does not stop the search from finding the car
    // asset beside it.
    content_.Write("Config/Broken.json", R"({"class": "Quillway.Model.NoSuchSO"})");
    Engine();
    LogCapture log;
    CarAsset* car = CarAsset::Instance();
    ASSERT_NE(car, nullptr);
    // One bad field is skipped on its own, and the valid field next to it is still read.
    EXPECT_EQ(car->Data().health, 20);
    EXPECT_FLOAT_EQ(car->Data().speedMax, 0);  // the constructor default stands
    EXPECT_TRUE(log.Contains("Config/CarData.json: /fields/_data/speedMax: expected a number", LogLevel::Error));
    EXPECT_TRUE(
        log.Contains("Config/Broken.json: /class: unknown asset class 'Quillway.Model.NoSuchSO'", LogLevel::Error));
}

TEST_F(ConfigLookup, CameraStartStateAndLineTemplatesAreReferencesToContent) {
    // The state names itself as its next state, so loading has to cope with a reference back to
    // the asset that holds it.
    content_.Write("camera/Still.json",
                   R"({"class": "Test.Camera.StillState", "fields": {"_nextState": "camera/Still"}})");
    // The reference is written here as an object with an "asset" key; the refusal test below uses
    // a plain string for the same field.
    content_.Write(
        "Config/CameraData.json",
        R"({"class": "Quillway.Model.Camera.CameraConfigDataSO", "fields": {"_data": {"initState": {"asset": "camera/Still"}}}})");
    content_.Write("templates/line.json", R"({"objects": [{"id": 1, "name": "Line"}]})");
    content_.Write(
        "Config/PathData.json",
        R"({"class": "Quillway.Model.Path.PathConfigDataSO", "fields": {"_data": {"lineSample": {"template": "templates/line"}}}})");
    Engine();
    LogCapture log;
    const auto* camera = RequireConfig<Model::Camera::CameraConfigData>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->initState, nullptr);
    EXPECT_EQ(camera->initState->AssetPath(), "camera/Still");
    const auto* path = RequireConfig<Path::PathConfigData>();
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->lineSample, nullptr);
    EXPECT_EQ(path->lineSample->Path(), "templates/line");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigLookup, AStartStateThatIsNotACameraStateIsRefused) {
    // The path names an asset that exists but has the wrong class, so the refusal comes from the
    // type check and not from a missing file. The camera asset itself still loads, with a null
    // initState.
    content_.Write(
        "Config/CameraData.json",
        R"({"class": "Quillway.Model.Camera.CameraConfigDataSO", "fields": {"_data": {"initState": "Config/PathData"}}})");
    content_.Write("Config/PathData.json", kPathAssetJson);
    Engine();
    LogCapture log;
    const auto* camera = RequireConfig<Model::Camera::CameraConfigData>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->initState, nullptr);
    EXPECT_TRUE(
        log.Contains("Config/CameraData.json: /fields/_data/initState: asset 'Config/PathData'", LogLevel::Error));
}

// The shipped assets: each class is found once, silently, with the values a level needs.
TEST(ShippedConfig, EveryConfigurationAssetIsPresentOnceWithPlayableValues) {
    // This test does not use the fixture, so it resets the caches itself, here and at its end
    // while the engine is still alive.
    ResetAllCaches();
    Testing::TestEngine t;
    LogCapture log;
    const auto* car = RequireConfig<Car::CarConfigData>();
    const auto* camera = RequireConfig<Model::Camera::CameraConfigData>();
    const auto* character = RequireConfig<Character::CharacterConfigData>();
    const auto* path = RequireConfig<Path::PathConfigData>();
    const auto* tutorial = RequireConfig<Tutorial::TutorialConfigData>();
    ASSERT_TRUE(car && camera && character && path && tutorial);
    for (auto& line : log.Lines()) ADD_FAILURE() << line.text;
    log.Clear();

    // The fields checked for being above zero start at 0 in their constructors, so each check also
    // proves that the shipped file sets the value.
    EXPECT_GT(car->speedMax, 0);
    EXPECT_GT(car->speedMaxToLevelExitPoint, 0);
    EXPECT_GT(camera->FollowState.positionOffset.z, 0);
    EXPECT_GT(camera->FollowState.movementDamping, 0);
    EXPECT_GT(camera->FollowState.targetRotationX, 0);
    EXPECT_GT(camera->FollowState.inputSensivity, 0);
    EXPECT_GT(camera->FinishState.movementDamping, 0);
    EXPECT_GT(camera->FinishState.rotationDamping, 0);
    EXPECT_GT(tutorial->appearanceTimer, 0);
    // x is the lower and y the upper bound: 0.5 to 1.5 would pass, 2 to 1 would not.
    for (Vec2 range : {character->ally.randomFireRate, character->enemy.shooter.randomFireRate}) {
        EXPECT_GT(range.x, 0);
        EXPECT_LE(range.x, range.y);
    }
    EXPECT_GT(character->enemy.shooter.shootRadius, 0);

    // The line samples are templates whose copies draw a line (the pencil's on a child it blinks).
    auto& scene = t.NewScene();
    for (const Platform::Template* sample : {path->lineSample, tutorial->lineSample}) {
        ASSERT_NE(sample, nullptr);
        // A copy is placed in a scene because the renderer has to be present on the instantiated
        // object, not just in the template's text. The log check after the loop covers problems
        // raised while copying.
        Platform::SceneObject* line = sample->Instantiate(scene, Vec3{0, 0, 0}, Quat::Identity());
        ASSERT_NE(line, nullptr) << sample->Path();
        EXPECT_NE(line->GetComponentInChildren<Platform::LineRenderer>(true), nullptr) << sample->Path();
    }
    for (auto& line : log.Lines()) ADD_FAILURE() << line.text;
    ResetAllCaches();
}

}  // namespace
