#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/content/content_database.h"
#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "support/platform_limits.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace fs = std::filesystem;
using namespace Quillway;
using namespace Quillway::Platform;

namespace {

struct Run {
    // Stays -1 when the game could not be started or did not exit normally, so it cannot be
    // mistaken for the expected exit code 1.
    int code = -1;
    std::string out;
};

// The built game (next to this test, in apps/) over a content folder; `timeout` only guards
// against a hang.
Run Game(const fs::path& content, const std::string& args) {
    // Found from the path of the running test program, so the working directory does not matter.
    fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "apps" / "quillway";
    // The paths are quoted to survive spaces, while `args` is left bare so that the shell splits
    // it into options. Error output is merged into the same pipe, so messages are found whichever
    // stream they use.
    std::string command = "timeout 120 '" + game.string() + "' --content-dir '" + content.string() + "' --data-dir '" +
                          (content / "data").string() + "' " + args + " 2>&1";
    Run r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
    int status = pclose(pipe);
    // `timeout` passes on the game's own exit code but gives 124 when the time runs out, so a hang
    // also fails a check for 1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searches on from one character past each match, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The smallest content the validator accepts: the boot scene, a cycle of one level (its level
// flow in a template, as a designer may keep it) and the sounds the game plays.
void WriteBase(Testing::TempContent& c) {
    fs::copy(Testing::TestEngine::ContentDir() / "sounds", c.Root() / "sounds", fs::copy_options::recursive);
    c.Write("scenes/Boot.json", R"({"objects": []})");
    c.Write("templates/flow.json",
            R"({"objects": [{"id": 1, "name": "Flow", "components": [{"type": "LevelManager"}]}]})");
    c.Write("scenes/Level1.json",
            R"({"objects": [{"id": 1, "name": "Ground"}, {"id": 2, "parent": 1, "template": "templates/flow"}]})");
    c.Write("flow/LevelLoader.json", R"({"class": "LevelLoader", "fields": {"NameScene": ["Level1"]}})");
}

struct Case {
    const char* what;
    // A std::function and not a plain pointer, because some cases capture a path from their test.
    std::function<void(Testing::TempContent&)> write;
    const char* scene;  // loaded headless after the validator ran; empty: the validator only
    // Searched for as a substring, so a case can leave out the parts of a message it does not want
    // to fix, such as a count of objects.
    const char* problem;
};

// Every case: the validator prints the problem exactly once and exits 1; loading the scene
// refuses it with the same line and exits 1.
void Expect(const Case& c) {
    SCOPED_TRACE(c.what);
    Testing::TempContent content;
    WriteBase(content);
    // Runs after the base is written, so a case can replace Level1 or the level cycle, or remove
    // the boot scene. What it does not touch stays valid, which leaves its own fault as the one to
    // be reported.
    c.write(content);
    Run validated = Game(content.Root(), "--validate");
    EXPECT_EQ(validated.code, 1) << validated.out;
    EXPECT_EQ(Count(validated.out, c.problem), 1u) << validated.out;
    if (*c.scene) {
        // The frame limit is there so that the run ends by itself if the scene loads after all.
        Run loaded = Game(content.Root(), std::string("--headless --frames 3 --scene ") + c.scene);
        EXPECT_EQ(loaded.code, 1) << loaded.out;
        EXPECT_NE(loaded.out.find(c.problem), std::string::npos) << loaded.out;
    }
}

void WriteScene(Testing::TempContent& c, const std::string& name, const std::string& objects) {
    c.Write("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
}

}  // namespace

TEST(BadContent, ParentRingsAndSelfIncludingTemplatesAreRefused) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    const Case cases[] = {
        {"two objects naming each other",
         [](auto& c) {
             WriteScene(c, "Ring", R"({"id": 1, "name": "A", "parent": 2}, {"id": 2, "name": "B", "parent": 1})");
         },
         "Ring", "scenes/Ring.json: /objects/0 (A, id 1)/parent: parent links form a ring: 'A' (id 1) -> 'B' (id 2)"},
        {"a longer ring",
         [](auto& c) {
             // The message points at /objects/1 because Root, at index 0, is not part of the ring.
             // The chain follows the parent links: A names parent 3, which is C.
             WriteScene(
                 c, "Ring",
                 R"({"id": 7, "name": "Root"}, {"id": 1, "name": "A", "parent": 3}, {"id": 2, "name": "B", "parent": 1},
                      {"id": 3, "name": "C", "parent": 2})");
         },
         "Ring", "scenes/Ring.json: /objects/1 (A, id 1)/parent: parent links form a ring: 'A' (id 1) -> 'C' (id 3)"},
        {"a ring through a template copy",
         [](auto& c) {
             c.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Box"}]})");
             // One link of this ring belongs to an object made from a template, so the check has
             // to cover copies as well as objects written out in the scene.
             WriteScene(
                 c, "Ring",
                 R"({"id": 1, "name": "A", "parent": 2}, {"id": 2, "name": "Copy", "template": "templates/box", "parent": 1})");
         },
         "Ring", "scenes/Ring.json: /objects/0 (A, id 1)/parent: parent links form a ring"},
        {"a template that includes itself twice",
         [](auto& c) {
             // With two references the copies would double at each level if expansion went on, so
             // the chain has to be reported at its first repeat.
             c.Write("templates/self.json",
                     R"({"objects": [{"id": 1, "name": "Root"}, {"id": 2, "parent": 1, "template": "templates/self"},
                        {"id": 3, "parent": 1, "template": "templates/self"}]})");
             WriteScene(c, "Level1", R"({"id": 1, "template": "templates/self"})");
         },
         "Level1",
         "templates/self.json: /objects/1 (id 2)/template: templates include themselves: templates/self.json -> "
         "templates/self.json"},
        {"templates that include each other",
         [](auto& c) {
             c.Write("templates/a.json",
                     R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "parent": 1, "template": "templates/b"}]})");
             c.Write("templates/b.json",
                     R"({"objects": [{"id": 1, "name": "B"}, {"id": 2, "parent": 1, "template": "templates/a"}]})");
             WriteScene(c, "Level1", R"({"id": 1, "template": "templates/a"})");
         },
         "Level1", "templates include themselves: templates/a.json -> templates/b.json -> templates/a.json"},
        {"a template that includes the next 400 times, twice over",
         [](auto& c) {
             // 400 copies of 400 copies: past the object cap at the second level, at little cost.
             for (int k = 0; k < 3; ++k) {
                 // t0 and t1 get ids 2 to 401, which is 400 copies of the next template, while t2
                 // has just its root. Fully expanded that makes 1 + 400 + 160000 = 160401 objects.
                 // No template includes itself here, so a check for rings would not stop it; the
                 // cap on objects must.
                 std::string objects = R"({"id": 1, "name": "T)" + std::to_string(k) + "\"}";
                 if (k < 2)
                     for (int id = 2; id <= 401; ++id)
                         objects += R"(, {"id": )" + std::to_string(id) + R"(, "parent": 1, "template": "templates/t)" +
                                    std::to_string(k + 1) + "\"}";
                 c.Write("templates/t" + std::to_string(k) + ".json", R"({"objects": [)" + objects + "]}");
             }
             WriteScene(c, "Level1", R"({"id": 1, "template": "templates/t0"})");
         },
         "Level1", "objects (templates that include each other many times?); refused"},
    };
    for (auto& c : cases) Expect(c);
}

TEST(BadContent, EntriesThatAreNotFilesOfTheFolderAreRefused) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    // The process id keeps test programs that run at the same time from sharing this file.
    const fs::path outside = fs::temp_directory_path() / ("qw-outside-" + std::to_string(::getpid()) + ".json");
    // The content is a valid scene, so where the file lies is the one reason to refuse it. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before a case links to it.
    std::ofstream(outside) << R"({"objects": []})";
    const Case cases[] = {
        {"a symbolic link loop",
         [](auto& c) {
             // Link targets are relative to the link's own folder. The first link points at a name
             // that does not exist yet, which is allowed.
             fs::create_symlink("Loop2.json", c.Root() / "scenes/Loop1.json");
             fs::create_symlink("Loop1.json", c.Root() / "scenes/Loop2.json");
         },
         "Loop1", "scenes/Loop1.json: /: a symbolic link loop; refused"},
        {"a link out of the folder", [&](auto& c) { fs::create_symlink(outside, c.Root() / "scenes/Away.json"); },
         "Away", "scenes/Away.json: /: leads outside the folder"},
        {"a template linked from outside",
         [&](auto& c) {
             // The base content has no templates folder, and creating a link does not create the
             // folders above it.
             fs::create_directories(c.Root() / "templates");
             fs::create_symlink(outside, c.Root() / "templates/away.json");
             WriteScene(c, "Level1", R"({"id": 1, "template": "templates/away"})");
         },
         "Level1", "templates/away.json: /: leads outside the folder"},
        {"a folder where a scene is expected", [](auto& c) { fs::create_directories(c.Root() / "scenes/Dir.json"); },
         "Dir", "scenes/Dir.json: /: is a folder, not a file; refused"},
        {"a FIFO", [](auto& c) { ASSERT_EQ(::mkfifo((c.Root() / "scenes/Pipe.json").c_str(), 0600), 0); }, "Pipe",
         "scenes/Pipe.json: /: is a FIFO, not a file; refused"},
        {"a FIFO among the configuration assets",
         [](auto& c) {
             fs::create_directories(c.Root() / "Config");
             // Opening a FIFO for reading normally blocks until something opens it for writing, so
             // its kind has to be checked before it is opened. Otherwise the run would hang until
             // the timeout.
             ASSERT_EQ(::mkfifo((c.Root() / "Config/Pipe.json").c_str(), 0600), 0);
         },
         "", "Config/Pipe.json: /: is a FIFO, not a file; refused"},
        {"an oversized file",
         [](auto& c) {
             c.Write("scenes/Huge.json", R"({"objects": []})");
             // Extends a valid scene with zero bytes to one byte over the limit. The expected
             // message spells out 16777216, which is 16 * 1024 * 1024, so a change to
             // kMaxFileBytes needs a change here too.
             fs::resize_file(c.Root() / "scenes/Huge.json", ContentDatabase::kMaxFileBytes + 1);
         },
         "Huge", "scenes/Huge.json: /: is 16777217 bytes, more than the 16777216"},
    };
    for (auto& c : cases) Expect(c);
    // A device node needs the right to make one; where it is missing the FIFO case stands for it.
    Testing::TempContent probe;
    // Tries the call itself instead of looking at the user id, since even root may lack this
    // right, for example in a container.
    if (::mknod((probe.Root() / "scenes/probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        Expect({"a device",
                [](auto& c) {
                    ASSERT_EQ(::mknod((c.Root() / "scenes/Null.json").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                },
                "Null", "scenes/Null.json: /: is a device, not a file; refused"});
    // This file lies outside the temporary content folders, so it is removed here, after the last
    // case that links to it.
    fs::remove(outside);
}

TEST(BadContent, NumbersOutsideTheFloatRangeOrTheirDomainAreRefused) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    const Case cases[] = {
        {"1e39 in a position",
         [](auto& c) { WriteScene(c, "Level1", R"({"id": 5, "name": "Far", "position": [0, 1e39, 0]})"); }, "Level1",
         "scenes/Level1.json: /objects/0 (Far, id 5)/position/1: the number 1e+39 is beyond the float range"},
        {"1e39 as a uniform scale",
         [](auto& c) { WriteScene(c, "Level1", R"({"id": 5, "name": "Big", "scale": -1e39})"); }, "Level1",
         "scenes/Level1.json: /objects/0 (Big, id 5)/scale: the number -1e+39 is beyond the float range"},
        {"1e999, beyond a double",
         [](auto& c) {
             c.Write("scenes/Level1.json", "{\"objects\": [\n  {\"id\": 1, \"position\": [1e999, 0, 0]}]}");
         },
         "Level1", "scenes/Level1.json: /: malformed JSON at line 2, column 26: number overflow parsing '1e999'"},
        {"a configuration number outside its domain",
         [](auto& c) {
             c.Write("Config/CarData.json",
                     R"({"class": "Quillway.Model.Car.CarConfigDataSO", "fields": {"_data": {"health": 0}}})");
         },
         "", "Config/CarData.json: /fields/_data/health: got 0; this field is at least 1"},
        {"a price that would wrap the balance",
         [](auto& c) {
             c.Write("Config/EconomyConfigData.json", R"({"class": "Quillway.Model.Economy.EconomyConfigDataSO",
                 "fields": {"_data": {"armourPrice": 1431655766}}})");
         },
         "", "Config/EconomyConfigData.json: /fields/_data/armourPrice: got 1431655766; this field is 1 to 100000000"},
        {"a layer out of range in a template override",
         [](auto& c) {
             c.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Box"}]})");
             WriteScene(c, "Level1", R"({"id": 1, "template": "templates/box", "overrides": {"": {"layer": 32}}})");
         },
         "Level1", "scenes/Level1.json: /objects/0 (id 1)/overrides//layer: layers are 0 to 31, got 32"},
    };
    for (auto& c : cases) Expect(c);
}

TEST(BadContent, TheLevelCycleNamesExistingScenesAndTheBootSceneExists) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    const Case cases[] = {
        {"an empty cycle",
         [](auto& c) { c.Write("flow/LevelLoader.json", R"({"class": "LevelLoader", "fields": {"NameScene": []}})"); },
         "", "flow/LevelLoader.json: /fields/NameScene: the level cycle names no scene"},
        {"a misspelt scene",
         [](auto& c) {
             c.Write("flow/LevelLoader.json",
                     R"({"class": "LevelLoader", "fields": {"NameScene": ["Level1", "Levle1"]}})");
         },
         "",
         "flow/LevelLoader.json: /fields/NameScene/1: no scene 'Levle1' in content/scenes; did you mean \"Level1\"?"},
        {"no boot scene", [](auto& c) { fs::remove(c.Root() / "scenes/Boot.json"); }, "",
         "scenes/Boot.json: /: missing: the game starts with this scene"},
        {"no stinger for a win", [](auto& c) { fs::remove(c.Root() / "sounds/WinStinger.json"); }, "",
         "sounds/WinStinger.json: /: missing: the game plays this sound (a recipe of content/sounds)"},
        {"no shot for the allies' guns", [](auto& c) { fs::remove(c.Root() / "sounds/AllyShot.json"); }, "",
         "sounds/AllyShot.json: /: missing: the game plays this sound (a recipe of content/sounds)"},
        {"a scene without a level",
         [](auto& c) {
             c.Write("flow/LevelLoader.json",
                     R"({"class": "LevelLoader", "fields": {"NameScene": ["Level1", "Boot"]}})");
         },
         "", "flow/LevelLoader.json: /fields/NameScene/1: scene 'Boot' has no level in it"},
        {"a level whose flow is switched off",
         [](auto& c) {
             c.Write(
                 "scenes/Level1.json",
                 R"({"objects": [{"id": 1, "active": false}, {"id": 2, "parent": 1, "template": "templates/flow"}]})");
         },
         "", "flow/LevelLoader.json: /fields/NameScene/0: scene 'Level1' has no level in it"},
    };
    Testing::TempContent base;
    WriteBase(base);
    const auto clean = Game(base.Root(), "--validate");
    EXPECT_EQ(clean.code, 0) << clean.out;
    for (auto& c : cases) Expect(c);
}

// A frequency beyond any sound, played as the top note, once made an infinite phase that read
// outside the synthesiser's sine table: validation and every start crashed.
TEST(BadContent, ASoundRecipeOutsideItsDomainsIsAProblemNotACrash) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    const Case cases[] = {
        {"a music layer at 3.4e38 Hz played as C8",
         [](auto& c) {
             c.Write("sounds/Shrill.json", R"({"class": "Platform.MusicRecipe", "fields": {
                 "instruments": [{"name": "lead", "layers": [{"wave": "sine", "frequency": 3.4e38}]}],
                 "tracks": [{"instrument": "lead", "pattern": "C8"}]}})");
         },
         "", "sounds/Shrill.json: /fields/instruments/0/layers/0/frequency: got 3.4e+38; this field is 1 to 20000"},
    };
    for (auto& c : cases) Expect(c);
}

TEST(BadContent, MessagesNameTheObjectSuggestTheKeyAndComeOnceForASharedFile) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    Expect({"a misspelt key",
            [](auto& c) { WriteScene(c, "Level1", R"({"id": 505, "name": "Runner5", "positon": [0, 0, 0]})"); },
            "Level1",
            "scenes/Level1.json: /objects/0 (Runner5, id 505)/positon: unknown key; did you mean \"position\"?"});
    // Two scenes and two copies in each share one broken template: its problem is printed once.
    Expect({"a template shared by two scenes",
            [](auto& c) {
                c.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Box", "rotaton": [0, 0, 0]}]})");
                const char* copies =
                    R"({"id": 1, "template": "templates/box"}, {"id": 2, "template": "templates/box"})";
                WriteScene(c, "Level1", copies);
                // Level2 is not in the level cycle of the base content, but the game can still
                // load it by name.
                WriteScene(c, "Level2", copies);
            },
            "Level2", "templates/box.json: /objects/0 (Box, id 1)/rotaton: unknown key; did you mean \"rotation\"?"});
}

namespace {
// Counts the behaviours that are enabled, to see a whole chain switch on and off.
class Lamp : public Behaviour {
public:
    static inline int lit = 0;
    void OnEnable() override { ++lit; }
    void OnDisable() override { --lit; }
    static void Describe(TypeBuilder<Lamp>&) {}
};
QW_REGISTER_BEHAVIOUR(Lamp, "Test.Lamp");
}  // namespace

// A chain of parents half as deep as the object cap allows, a behaviour on each link, loads,
// starts, moves, switches off and on from any link and unloads: asking each object for its pose
// or whether it is active walks the chain once, not once per object, and nothing recurses per
// level.
TEST(BadContent, ADeepLegalParentChainLoadsAndRuns) {
    Testing::TempContent content;
    const std::string lamp = R"(, "components": [{"type": "Test.Lamp"}])";
    std::string objects = R"({"id": 1, "name": "N0")" + lamp + "}";
    const int depth = 50000;
    for (int i = 2; i <= depth; ++i)
        objects += R"(, {"id": )" + std::to_string(i) + R"(, "parent": )" + std::to_string(i - 1) +
                   R"(, "position": [0, 1, 0])" + lamp + "}";
    WriteScene(content, "Deep", objects);
    Testing::TestEngine t(content.Root());
    Lamp::lit = 0;
    ASSERT_TRUE(t.engine().LoadSceneNow("Deep"));
    t.Frames(2);
    const auto& all = t.scene().Objects();
    Transform& tip = all.back()->GetTransform();
    int misplaced = 0;
    for (int i = 0; i < depth; ++i) misplaced += all[static_cast<size_t>(i)]->GetTransform().Position().y != i;
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(Lamp::lit, depth);
    SceneObject& root = *all.front();
    SceneObject& middle = *all[depth / 2];
    // A move half way up reaches the tip's pose and version; with nothing moved both stay.
    const unsigned version = tip.Version();
    EXPECT_EQ(tip.Version(), version);
    middle.GetTransform().SetLocalPosition({3, 1, 0});
    EXPECT_NE(tip.Version(), version);
    EXPECT_FLOAT_EQ(tip.Position().x, 3);
    EXPECT_FLOAT_EQ(all[depth / 2 - 1]->GetTransform().Position().x, 0);
    middle.SetActive(false);
    EXPECT_EQ(Lamp::lit, depth / 2);
    EXPECT_FALSE(tip.Owner().ActiveInHierarchy());
    root.SetActive(false);
    EXPECT_EQ(Lamp::lit, 0);
    middle.SetActive(true);
    EXPECT_EQ(Lamp::lit, 0) << "a link below a switched-off one woke";
    EXPECT_FALSE(tip.Owner().ActiveInHierarchy());
    root.SetActive(true);
    EXPECT_EQ(Lamp::lit, depth);
    EXPECT_TRUE(tip.Owner().ActiveInHierarchy());
    // Moved under the root, the tip leaves the switched-off part behind.
    tip.SetParent(&root.GetTransform());
    middle.SetActive(false);
    EXPECT_TRUE(tip.Owner().ActiveInHierarchy());
    EXPECT_EQ(Lamp::lit, depth / 2 + 1);
    t.scene().Destroy(root);
    t.Frames(1);
    EXPECT_TRUE(t.scene().Objects().empty());
    EXPECT_EQ(Lamp::lit, 0);
}

namespace {
// A component with one bounded number and one bounded list, so that both kinds of domain can be
// broken from JSON.
class Gauge : public Behaviour {
public:
    float ratio = 0.5f;
    std::vector<int> layers;
    static void Describe(TypeBuilder<Gauge>& t) {
        // Each Range applies to the field named just before it. On the list it bounds the elements
        // one by one, not the length.
        t.Field("ratio", &Gauge::ratio).Range(0, 1).Field("layers", &Gauge::layers).Range(0, 31);
    }
};
// This is the type name that the JSON in the test below uses.
QW_REGISTER_BEHAVIOUR(Gauge, "Test.Gauge");
}  // namespace

// A field's declared domain holds in an object's own fields and in a template copy's overrides.
TEST(BadContent, FieldDomainsAreCheckedThroughOverridesToo) {
    Testing::TempContent content;
    content.Write("templates/gauge.json",
                  R"({"objects": [{"id": 1, "name": "G", "components": [{"type": "Test.Gauge"}]}]})");
    WriteScene(content, "Level1",
               R"({"id": 1, "name": "Own", "components": [{"type": "Test.Gauge", "fields": {"layers": [3, 32]}}]},
                  {"id": 2, "template": "templates/gauge", "overrides": {"": {"components": {"Test.Gauge": {"ratio": 1.5}}}}})");
    Testing::TestEngine t(content.Root());
    LogCapture quiet;
    std::vector<LoadError> errors;
    EXPECT_FALSE(t.engine().LoadSceneNow("Level1", &errors));
    // Both problems must come out of the same load, so checking has to go on after the first. The
    // messages are joined because their order does not matter here.
    std::string all;
    for (auto& e : errors) all += e.ToString() + "\n";
    EXPECT_NE(all.find("scenes/Level1.json: /objects/0 (Own, id 1)/components/0/fields/layers/1: got 32; this field is "
                       "0 to 31"),
              std::string::npos)
        << all;
    // The template's own gauge is valid; 1.5 arrives through the override, so the path leads to
    // the override in the scene.
    EXPECT_NE(all.find("/objects/1 (id 2)/overrides//components/Test.Gauge/ratio: got 1.5; this field is 0 to 1"),
              std::string::npos)
        << all;
}

TEST(Transform, SetParentRefusesAParentThatWouldCloseARing) {
    Testing::TestEngine t;
    Scene& s = t.NewScene();
    Transform& a = s.CreateObject("A").GetTransform();
    Transform& b = s.CreateObject("B", &a).GetTransform();
    Transform& c = s.CreateObject("C", &b).GetTransform();
    LogCapture log;
    // The chain is A above B above C, so C as the parent of A would lead from A to C to B and back
    // to A. An object as its own parent is the shortest ring.
    EXPECT_FALSE(a.SetParent(&c));
    EXPECT_FALSE(a.SetParent(&a));
    // A refused call must leave both ends of the link as they were.
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_TRUE(log.Contains("'C' cannot become the parent of 'A'", LogLevel::Error));
    // Allowed, since A is already above C: this just takes B out from between them.
    EXPECT_TRUE(c.SetParent(&a));
    EXPECT_EQ(c.Parent(), &a);
}
