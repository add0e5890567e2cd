/*
 * Writes small state machines as content files, loads them into a test engine and compares the
 * exact order of begin, act, decide and exit calls. The specs go through WriteMachine and
 * ControllerObject to disk, the engine loads the scene, RunFrames steps it, and Joined turns a
 * controller's trace into one string in which "|" ends a frame. Content has to be on disk before
 * the scene is loaded. Further tests cover pausing, assets shared by two controllers, content that
 * must be refused, and the registered state types with their defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace QuillwayTest;
using nlohmann::json;

namespace {

// "-" stands for an empty reference.
struct TransitionSpec {
    // The machine goes to `succeed` when the decision answers true and to `fail` when it answers
    // false.
    std::string decision, succeed, fail;
};
struct StateSpec {
    std::string name;
    // Order counts here and in the transitions: actions begin, act and exit in array order, and
    // decisions are asked in array order.
    std::vector<std::string> actions;
    std::vector<TransitionSpec> transitions;
};

// References leave out the extension: "A" becomes "ai/A" and stands for the file ai/A.json. A "-"
// becomes JSON null, which loads as an empty reference.
json AssetRef(const std::string& name) { return name == "-" ? json(nullptr) : json("ai/" + name); }

// Writes the states, and an asset for every action and decision they name, under ai/.
void WriteMachine(const TempContent& content, const std::vector<StateSpec>& states) {
    // States, actions and decisions share the ai/ folder, so a name may serve one kind only, or a
    // later write would replace the earlier asset. A name used twice for the same kind, such as d1
    // in two states, is just written again with the same content. Transition targets get a file
    // only if they are listed as states themselves, which is why the cases include an otherwise
    // empty R.
    for (const StateSpec& s : states) {
        json actions = json::array();
        for (const std::string& a : s.actions) {
            actions.push_back(AssetRef(a));
            content.Write("ai/" + a + ".json", {{"class", "Test.PluggableAI.TraceAction"}});
        }
        json transitions = json::array();
        for (const TransitionSpec& t : s.transitions) {
            // The decision has to be a real name, since a transition with an empty one is refused
            // at load. The two targets may be "-".
            transitions.push_back({{"decision", AssetRef(t.decision)},
                                   {"succeedState", AssetRef(t.succeed)},
                                   {"failState", AssetRef(t.fail)}});
            content.Write("ai/" + t.decision + ".json", {{"class", "Test.PluggableAI.TraceDecision"}});
        }
        content.Write("ai/" + s.name + ".json", {{"class", "Test.PluggableAI.TraceState"},
                                                 {"fields", {{"actions", actions}, {"transitions", transitions}}}});
    }
}

// The id also ends the object's name, so id 2 gives "character2". Two controllers in one scene
// need different ids.
json ControllerObject(int id, const std::string& initial, const std::string& remain) {
    return {{"id", id},
            {"name", "character" + std::to_string(id)},
            {"components",
             json::array({{{"type", "Test.PluggableAI.TraceController"},
                           {"fields", {{"currentState", AssetRef(initial)}, {"remainState", AssetRef(remain)}}}}})}};
}

std::string Joined(const std::vector<std::string>& trace) {
    std::string out;
    for (const std::string& t : trace) out += (out.empty() ? "" : " ") + t;
    return out;
}

// Runs frames, marking the end of each in every controller's trace.
void RunFrames(Testing::TestEngine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.Frame();
        // Paused controllers have to be marked too, or the pausing tests could not show the frames
        // that were sat out.
        for (TraceController* c : engine.scene().FindAll<TraceController>(true)) c->Mark();
    }
}

// The cases fill this by position, so a new or moved field has to be matched in each of them.
struct MachineCase {
    const char* name;
    std::vector<StateSpec> states;
    // A target equal to `remain` means no switch. This holds for empty references as well: with
    // remain "-" an empty target keeps A, while with remain "R" the same empty target exits A and
    // leaves the controller without a state.
    std::string initial, remain;
    // Decisions that are not listed here answer false.
    std::vector<std::string> trueDecisions;
    int frames;
    // An entry such as "d2@B" says that decision d2 was asked while B was the current state, which
    // is not always the state that owns the decision.
    const char* trace;
    const char* finalState;
};

// GoogleTest finds this function by argument type and prints the case name in failure messages in
// place of the raw bytes of the struct.
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class Stepping : public testing::TestWithParam<MachineCase> {};

}  // namespace

TEST_P(Stepping, TraceOfActionsDecisionsAndSwitches) {
    const MachineCase& c = GetParam();
    // The case name goes into the folder name, so that cases do not share a folder.
    TempContent content(std::string("stepping-") + c.name);
    WriteMachine(content, c.states);
    content.Write("scenes/Machine.json", {{"objects", json::array({ControllerObject(1, c.initial, c.remain)})}});
    Testing::TestEngine engine(content.Root());
    std::vector<Platform::LoadError> errors;
    ASSERT_TRUE(engine.engine().LoadSceneNow("Machine", &errors)) << (errors.empty() ? "" : errors.front().ToString());
    TraceController* controller = engine.scene().FindFirst<TraceController>();
    ASSERT_NE(controller, nullptr);
    // The answers live in the controller, so they can be set only once the scene is loaded. That
    // is early enough, because the machine asks nothing before its first frame.
    for (const std::string& d : c.trueDecisions) controller->answers[d] = true;
    RunFrames(engine, c.frames);
    EXPECT_EQ(Joined(controller->trace), c.trace);
    EXPECT_EQ(controller->CurrentStateName(), c.finalState);
}

// In a step the current state's actions act first, then its decisions are asked. A switch runs the
// old exits and the new begins at once, but the new state acts only in the next frame; the initial
// state begins and acts in the same one. The old state's list is still finished after a switch. In
// the case with two switches d1 moves A to B, then A's d2 is asked at B and moves on to C, while
// B's own d3 is never asked.
INSTANTIATE_TEST_SUITE_P(
    StateMachine, Stepping,
    testing::Values(
        MachineCase{
            "NoTransitionsActsEveryFrame", {{"A", {"a"}, {}}}, "A", "-", {}, 3, "a.begin a.act | a.act | a.act |", "A"},
        MachineCase{"NoActionsOnlyDecides",
                    {{"A", {}, {{"d1", "B", "-"}}}, {"B", {"b"}, {}}},
                    "A",
                    "-",
                    {"d1"},
                    2,
                    "d1@A b.begin | b.act |",
                    "B"},
        MachineCase{"RemainTargetChangesNothingButIsAskedEveryFrame",
                    {{"A", {"a"}, {{"d1", "R", "R"}}}, {"R", {"r"}, {}}},
                    "A",
                    "R",
                    {"d1"},
                    2,
                    "a.begin a.act d1@A | a.act d1@A |",
                    "A"},
        MachineCase{"FalseChoosesFailStateActionsInArrayOrder",
                    {{"A", {"a1", "a2"}, {{"d1", "R", "B"}}}, {"B", {"b"}, {}}, {"R", {}, {}}},
                    "A",
                    "R",
                    {},
                    2,
                    "a1.begin a2.begin a1.act a2.act d1@A a1.exit a2.exit b.begin | b.act |",
                    "B"},
        MachineCase{"TwoSwitchesInOneStepTheFirstTargetIsEnteredAndLeft",
                    {{"A", {"a"}, {{"d1", "B", "R"}, {"d2", "C", "R"}}},
                     {"B", {"b"}, {{"d3", "A", "A"}}},
                     {"C", {"c"}, {}},
                     {"R", {}, {}}},
                    "A",
                    "R",
                    {"d1", "d2"},
                    2,
                    "a.begin a.act d1@A a.exit b.begin d2@B b.exit c.begin | c.act |",
                    "C"},
        MachineCase{"ALaterRemainChoiceKeepsTheEarlierSwitch",
                    {{"A", {"a"}, {{"d1", "B", "R"}, {"d2", "R", "R"}}}, {"B", {"b"}, {}}, {"R", {}, {}}},
                    "A",
                    "R",
                    {"d1", "d2"},
                    2,
                    "a.begin a.act d1@A a.exit b.begin d2@B | b.act |",
                    "B"},
        MachineCase{"ChoosingTheCurrentStateReentersItEveryStep",
                    {{"A", {"a"}, {{"d1", "A", "R"}}}, {"R", {}, {}}},
                    "A",
                    "R",
                    {"d1"},
                    2,
                    "a.begin a.act d1@A a.exit a.begin | a.act d1@A a.exit a.begin |",
                    "A"},
        MachineCase{"EmptyTargetWithoutRemainStateKeepsTheState",
                    {{"A", {"a"}, {{"d1", "-", "-"}}}},
                    "A",
                    "-",
                    {"d1"},
                    2,
                    "a.begin a.act d1@A | a.act d1@A |",
                    "A"},
        MachineCase{"EmptyTargetWithRemainStateLeavesTheMachineIdle",
                    {{"A", {"a"}, {{"d1", "-", "R"}}}, {"R", {}, {}}},
                    "A",
                    "R",
                    {"d1"},
                    2,
                    "a.begin a.act d1@A a.exit | |",
                    "none"},
        MachineCase{"StatesReferringToEachOther",
                    {{"A", {"a"}, {{"d1", "B", "R"}}}, {"B", {"b"}, {{"d1", "A", "R"}}}, {"R", {}, {}}},
                    "A",
                    "R",
                    {"d1"},
                    2,
                    "a.begin a.act d1@A a.exit b.begin | b.act d1@B b.exit a.begin |",
                    "A"},
        MachineCase{"NoInitialStateDoesNothing", {{"A", {"a"}, {}}}, "-", "-", {}, 2, "| |", "none"}),
    [](const testing::TestParamInfo<MachineCase>& i) { return std::string(i.param.name); });

namespace {

// Like the level root: runs its creation step after every other behaviour's and pauses the AI.
class PauseAllOnAwake : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = 1;
    void Awake() override {
        // Searching by the interface reaches controllers of whatever character type. The pause
        // lands before the first frame, so no state has been entered yet.
        for (auto* c : GetScene().FindAll<Character::PluggableAI::ICharacterStateController>(true)) c->Pause();
    }
};
QW_REGISTER_BEHAVIOUR(PauseAllOnAwake, "Test.PluggableAI.PauseAllOnAwake");

class Pausing : public testing::Test {
protected:
    void Load(bool pauseOnAwake) {
        // Both targets are the remain state, so the machine stays in A whatever d1 answers. Gaps
        // in the trace can then come only from pausing.
        WriteMachine(content, {{"A", {"a"}, {{"d1", "R", "R"}}}, {"R", {}, {}}});
        json objects = json::array({ControllerObject(1, "A", "R")});
        if (pauseOnAwake)
            objects.push_back({{"id", 2},
                               {"name", "root"},
                               {"components", json::array({{{"type", "Test.PluggableAI.PauseAllOnAwake"}}})}});
        content.Write("scenes/Machine.json", {{"objects", objects}});
        // Created after the files are written, because the scene is loaded from them just below.
        engine = std::make_unique<Testing::TestEngine>(content.Root());
        std::vector<Platform::LoadError> errors;
        ASSERT_TRUE(engine->engine().LoadSceneNow("Machine", &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        // Includes inactive components, so the lookup does not depend on whether the controller
        // was paused during Awake.
        controller = engine->scene().FindFirstIncludingInactive<TraceController>();
    }
    // Named after the running test, so each test gets its own folder. It is declared before the
    // engine and therefore destroyed after it, which keeps the folder in place while the engine
    // exists.
    TempContent content{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<Testing::TestEngine> engine;
    TraceController* controller = nullptr;
};

}  // namespace

// The initial state is entered in the first frame that really steps, not at load. Had it been
// entered earlier, a.begin would stand before the three empty frames.
TEST_F(Pausing, PausedBeforeItsFirstFrameEntersTheInitialStateOnlyAfterUnpause) {
    Load(true);
    RunFrames(*engine, 3);
    EXPECT_EQ(Joined(controller->trace), "| | |");
    controller->Unpause();
    RunFrames(*engine, 2);
    EXPECT_EQ(Joined(controller->trace), "| | | a.begin a.act d1@A | a.act d1@A |");
}

TEST_F(Pausing, PauseAndUnpauseKeepTheStateAndCallNoHooks) {
    Load(false);
    RunFrames(*engine, 1);
    controller->Pause();
    // The second call shows that pauses are not counted: a single Unpause further down is enough
    // to resume.
    controller->Pause();
    RunFrames(*engine, 2);
    controller->Unpause();
    RunFrames(*engine, 1);
    // Neither a.exit nor a.begin surrounds the two empty frames, so the state was held and not
    // left and entered again.
    EXPECT_EQ(Joined(controller->trace), "a.begin a.act d1@A | | | a.act d1@A |");
    EXPECT_EQ(controller->CurrentStateName(), "A");
}

TEST(StateMachine, OneAssetServesManyControllersEachWithItsOwnProgress) {
    TempContent content("shared");
    WriteMachine(content, {{"A", {"a"}, {{"d1", "B", "R"}}}, {"B", {"b"}, {}}, {"R", {}, {}}});
    content.Write("scenes/Machine.json",
                  {{"objects", json::array({ControllerObject(1, "A", "R"), ControllerObject(2, "A", "R")})}});
    Testing::TestEngine engine(content.Root());
    ASSERT_TRUE(engine.engine().LoadSceneNow("Machine"));
    // The order of the result does not matter, since both controllers are alike until one of them
    // is given an answer.
    std::vector<TraceController*> controllers = engine.scene().FindAll<TraceController>();
    ASSERT_EQ(controllers.size(), 2u);
    // Only this controller's d1 becomes true. Progress kept in the shared asset A would drag the
    // second controller along to B.
    controllers[0]->answers["d1"] = true;
    RunFrames(engine, 2);
    EXPECT_EQ(Joined(controllers[0]->trace), "a.begin a.act d1@A a.exit b.begin | b.act |");
    EXPECT_EQ(Joined(controllers[1]->trace), "a.begin a.act d1@A | a.act d1@A |");
}

namespace {

struct BadContentCase {
    const char* name;
    json stateA;  // fields of ai/A
    json controllerFields;
    // The file and the path must both match exactly. The path leads from the root of that file to
    // the faulty field, and in a scene it also carries the object's id.
    const char* file;
    const char* path;
    // Compared as a substring, so the wording around it may change.
    const char* message;  // a part of the message
};

void PrintTo(const BadContentCase& c, std::ostream* os) { *os << c.name; }

class BadContent : public testing::TestWithParam<BadContentCase> {};

}  // namespace

TEST_P(BadContent, RefusedWithFileAndField) {
    const BadContentCase& c = GetParam();
    TempContent content(std::string("bad-") + c.name);
    // Only A and the controller's fields vary between cases. B, d1 and O are valid assets to refer
    // to, O being a state of a different controller type.
    content.Write("ai/A.json", {{"class", "Test.PluggableAI.TraceState"}, {"fields", c.stateA}});
    content.Write("ai/B.json", {{"class", "Test.PluggableAI.TraceState"}});
    content.Write("ai/d1.json", {{"class", "Test.PluggableAI.TraceDecision"}});
    content.Write("ai/O.json", {{"class", "Test.PluggableAI.OtherState"}});
    content.Write("scenes/Machine.json",
                  {{"objects", json::array({{{"id", 1},
                                             {"components", json::array({{{"type", "Test.PluggableAI.TraceController"},
                                                                          {"fields", c.controllerFields}}})}}})}});
    Testing::TestEngine engine(content.Root());
    Platform::LogCapture quiet;
    std::vector<Platform::LoadError> errors;
    EXPECT_FALSE(engine.engine().LoadSceneNow("Machine", &errors));
    // One single error has to match in file, path and message. Further errors may accompany it,
    // and the whole list is printed if none fits.
    bool found = std::any_of(errors.begin(), errors.end(), [&](const Platform::LoadError& e) {
        return e.file == c.file && e.path == c.path && e.message.find(c.message) != std::string::npos;
    });
    std::string all;
    for (auto& e : errors) all += e.ToString() + "\n";
    EXPECT_TRUE(found) << all;
}

// A misspelt field is an error and is not skipped over. In the first four cases the fault lies
// inside A, so the error names ai/A.json although the load began with the scene. In the last one A
// plays no part and the controller's own field is wrong, so the scene file is named.
INSTANTIATE_TEST_SUITE_P(
    StateMachine, BadContent,
    testing::Values(BadContentCase{"TransitionWithoutDecision",
                                   {{"transitions", json::array({{{"succeedState", "ai/B"}}})}},
                                   {{"currentState", "ai/A"}},
                                   "ai/A.json",
                                   "/fields/transitions/0/decision",
                                   "needs a decision"},
                    BadContentCase{"UnknownTransitionField",
                                   {{"transitions", json::array({{{"decision", "ai/d1"}, {"succesState", "ai/B"}}})}},
                                   {{"currentState", "ai/A"}},
                                   "ai/A.json",
                                   "/fields/transitions/0/succesState",
                                   "unknown field"},
                    BadContentCase{"TargetStateOfAnotherCharacter",
                                   {{"transitions", json::array({{{"decision", "ai/d1"}, {"succeedState", "ai/O"}}})}},
                                   {{"currentState", "ai/A"}},
                                   "ai/A.json",
                                   "/fields/transitions/0/succeedState",
                                   "not of the expected class"},
                    BadContentCase{"DecisionInPlaceOfAnAction",
                                   {{"actions", json::array({"ai/d1"})}},
                                   {{"currentState", "ai/A"}},
                                   "ai/A.json",
                                   "/fields/actions/0",
                                   "not of the expected class"},
                    BadContentCase{"InitialStateOfAnotherCharacter",
                                   json::object(),
                                   {{"currentState", "ai/O"}},
                                   "scenes/Machine.json",
                                   "/objects/0 (id 1)/components/0/fields/currentState",
                                   "not of the expected class"}),
    [](const testing::TestParamInfo<BadContentCase>& i) { return std::string(i.param.name); });

TEST(StateMachine, CharacterStateTypesAreInTheCatalogueWithGreyDefaults) {
    const auto& entries = Platform::TypeRegistry::Get().Entries();
    for (const char* name : {"AllyState", "RunnerState", "ShooterState", "BossGiantState"}) {
        // For AllyState this gives "Quillway.Character.PluggableAI.AllyState", the name under
        // which both the catalogue entry and the type are looked up.
        std::string type = std::string("Quillway.Character.PluggableAI.") + name;
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const Platform::CreationEntry& e) { return e.typeName == type; });
        // Has to stop the test here, because the entry is dereferenced next.
        ASSERT_NE(entry, entries.end()) << type;
        EXPECT_EQ(entry->menu, std::string("PluggableAI/State/") + name);
        EXPECT_EQ(entry->defaultName, name);
        const Platform::TypeInfo* info = Platform::TypeRegistry::Get().Find(type);
        ASSERT_TRUE(info && info->createAsset);
        auto asset = info->createAsset();
        // Writing out an untouched asset yields its defaults. The whole record is compared, so a
        // field added to the state type fails here until it is listed too. fromBase turns the base
        // pointer into the one that WriteRecord works on.
        json defaults = Platform::WriteRecord(*info, info->fromBase(asset.get()));
        EXPECT_EQ(
            defaults,
            json({{"actions", json::array()}, {"transitions", json::array()}, {"gizmosColor", {0.5, 0.5, 0.5, 1.0}}}));
    }
}
