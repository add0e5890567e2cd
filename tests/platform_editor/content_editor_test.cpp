#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/editor/content_editor.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using nlohmann::json;

namespace {

// A panel whose button names its own child, a second button naming the panel from outside.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Panel", "components": [{"type": "Platform.Button", "fields": {"onClick": [{"target": {"ref": 2}}]}}]},
  {"id": 2, "name": "Label", "parent": 1},
  {"id": 3, "name": "Other", "components": [{"type": "Platform.Button", "fields": {"onClick": [{"target": {"ref": "1/Label"}}]}}]}
]})";

std::string Read(const std::filesystem::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

json Objects(const ContentEditor& editor) { return json::parse(editor.CurrentText())["objects"]; }

struct Fixture {
    Testing::TempContent content;
    Testing::TestEngine engine{content.Root()};  // the registered types the checks load with
    ContentEditor editor{content.Root()};
    std::string result;
    Fixture() {
        content.Write("scenes/s.json", kScene);
        EXPECT_TRUE(editor.Open("s", result)) << result;
    }
};

}  // namespace

// A duplicate takes its children along under new ids, and the references inside it follow the
// copy while those from outside keep the original; a deletion takes the children too, and is
// refused while another object names what it would remove.
TEST(ContentEditor, DuplicateAndDeleteKeepReferencesWhole) {
    Fixture f;
    ASSERT_TRUE(f.editor.Run("select Panel", f.result)) << f.result;
    ASSERT_TRUE(f.editor.Run("duplicate", f.result)) << f.result;
    json objects = Objects(f.editor);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[3]["id"], 4);
    EXPECT_EQ(objects[4]["id"], 5);
    EXPECT_EQ(objects[4]["parent"], 4);
    EXPECT_EQ(objects[3]["components"][0]["fields"]["onClick"][0]["target"]["ref"], 5);
    EXPECT_EQ(objects[2]["components"][0]["fields"]["onClick"][0]["target"]["ref"], "1/Label");
    EXPECT_EQ(f.editor.SelectedPath(), "4");

    ASSERT_TRUE(f.editor.Run("delete", f.result)) << f.result;
    EXPECT_EQ(f.editor.CurrentText(), kScene) << "the copy and its child, removed, leave the file as it was";
    ASSERT_TRUE(f.editor.Run("select Panel", f.result));
    EXPECT_FALSE(f.editor.Run("delete", f.result));
    EXPECT_NE(f.result.find("scenes/s.json: /objects/"), std::string::npos) << f.result;
    EXPECT_EQ(f.editor.CurrentText(), kScene);
    EXPECT_TRUE(f.editor.Run("select Panel/Label", f.result)) << f.result;
    EXPECT_FALSE(f.editor.Run("select Label", f.result)) << "a child is named from its root";
}

// A save does not overwrite what another program saved since the file was read; once the edits
// are undone, opening the file again reads what it holds now.
TEST(ContentEditor, SaveKeepsAnotherProgramsChange) {
    Fixture f;
    ASSERT_TRUE(f.editor.Run("select 3", f.result));
    ASSERT_TRUE(f.editor.Run("set name \"Renamed\"", f.result)) << f.result;
    const std::string theirs = std::string(kScene).replace(std::string(kScene).find("Other"), 5, "Theirs");
    f.content.Write("scenes/s.json", theirs);
    EXPECT_FALSE(f.editor.Save(true, f.result));
    EXPECT_EQ(Read(f.content.Root() / "scenes/s.json"), theirs);
    ASSERT_TRUE(f.editor.Run("undo", f.result));
    ASSERT_TRUE(f.editor.Run("open s", f.result));
    EXPECT_EQ(f.editor.CurrentText(), theirs);
    EXPECT_TRUE(f.editor.Save(true, f.result)) << f.result;
}

// Objects of the running scene are found in the file by their names and how many siblings of the
// same name come before them; inside a template copy only the first of a name can be overridden.
TEST(ContentEditor, RunningObjectsMapToTheirEntries) {
    Fixture f;
    f.content.Write("templates/t.json", R"({"objects": [{"id": 1, "name": "T"},
        {"id": 2, "name": "Part", "parent": 1}, {"id": 3, "name": "Part", "parent": 1}]})");
    f.content.Write("scenes/twins.json", R"({"objects": [{"id": 1, "name": "Lamp"}, {"id": 2, "name": "Lamp"},
        {"id": 3, "name": "Bulb", "parent": 2}, {"id": 4, "name": "Copy", "template": "templates/t"}]})");
    ASSERT_TRUE(f.editor.Open("twins", f.result)) << f.result;
    struct Case {
        std::vector<std::string> names;
        std::vector<int> nth;
        const char* selected;  // nullptr: refused
    } cases[] = {
        {{"Lamp"}, {0}, "1"},
        {{"Lamp"}, {1}, "2"},
        {{"Lamp", "Bulb"}, {1, 0}, "3"},
        {{"Copy", "Part"}, {0, 0}, "4/Part"},
        {{"Copy", "Part"}, {0, 1}, nullptr},
        {{"Lamp"}, {2}, nullptr},
        {{"Bullet"}, {0}, nullptr},
    };
    for (const Case& c : cases) {
        const bool ok = f.editor.SelectRunning(c.names, c.nth, f.result);
        EXPECT_EQ(ok, c.selected != nullptr) << c.names.back() << " " << c.nth.back() << ": " << f.result;
        if (ok) {
            EXPECT_EQ(f.editor.SelectedPath(), c.selected);
        }
    }
    EXPECT_FALSE(f.editor.Run("select Lamp", f.result));
    EXPECT_NE(f.result.find("(1, 2)"), std::string::npos) << f.result;
}
