#include <gtest/gtest.h>

#include "platform/input/input_script.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

TEST(InputScript, DrivesThePointerAndKeysAtTheirFrames) {
    Testing::TempContent dir;
    dir.Write("drag.txt",
              "# a short drag\n"
              "frame 2 press 270 400\n"
              "\n"
              "frame 3 move 280.5 420   # trailing comment\r\n"
              "frame 3 key RIGHT down\n"
              "frame 5 release\n"
              "frame 6 key right up");
    std::string error;
    auto script = InputScript::Load(dir.Root() / "drag.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->LastFrame(), 6);

    Testing::TestEngine t;
    t.NewScene();
    auto& in = t.engine().Service<InputDriver>();
    std::vector<std::string> seen;
    for (long long frame = 0; frame < 8; ++frame) {
        script->Apply(frame, in);
        t.Frame();
        std::string s = std::to_string(frame) + (in.PointerHeld() ? " held " : " up ") +
                        std::to_string(static_cast<int>(in.PointerPosition().x * 10)) + " " +
                        std::to_string(static_cast<int>(in.GetAxis("Horizontal")));
        seen.push_back(s);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0 up 0 0", "1 up 0 0", "2 held 2700 0", "3 held 2805 1", "4 held 2805 1",
                                              "5 up 2805 1", "6 up 2805 0", "7 up 2805 0"}));
}

TEST(InputScript, BadLinesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"frame 1 press 1 2\nframe 2 tap 1 2", "s.txt:2: unknown action 'tap'"},
        {"press 1 2", "s.txt:1: expected 'frame N press X Y'"},
        {"frame -1 press 1 2", "s.txt:1: '-1' is not a frame number"},
        {"frame x press 1 2", "s.txt:1: 'x' is not a frame number"},
        {"frame 1 press 1", "s.txt:1: 'press' takes two coordinates"},
        {"frame 1 move 1 nan", "s.txt:1: coordinates '1 nan' are not two finite numbers"},
        {"frame 1 move 1 2y", "s.txt:1: coordinates '1 2y' are not two finite numbers"},
        {"frame 1 release", "s.txt:1: release while the pointer is up"},
        {"frame 1 press 1 2\nframe 2 press 1 2", "s.txt:2: press while the pointer is already down"},
        {"frame 1 press 1 2\nframe 1 move 3 4", "s.txt:2: frame 1 already has a pointer event (line 1)"},
        {"frame 5 press 1 2\n# gap\nframe 4 release", "s.txt:3: frame 4 comes after frame 5"},
        {"frame 1 release now", "s.txt:1: 'release' takes no arguments"},
        {"frame 1 key space down", "s.txt:1: unknown key 'space'"},
        {"frame 1 key left sideways", "s.txt:1: 'sideways' must be down or up"},
        {"frame 1 tap\x1b[2J\x01", "s.txt:1: unknown action 'tap\\x1b[2J\\x01'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
    // A long line is quoted by its first 80 characters only.
    std::string error;
    EXPECT_FALSE(InputScript::Parse("nonsense " + std::string(5000, 'x'), "s.txt", error));
    EXPECT_NE(error.find("got 'nonsense " + std::string(71, 'x') + "...'"), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u);
    // Keywords match without regard to case, the first word as the others.
    EXPECT_TRUE(InputScript::Parse("FRAME 1 Press 1 2\nFrame 2 RELEASE", "s.txt", error)) << error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", error));
    EXPECT_NE(error.find("input script '/nonexistent/input.txt': cannot read it"), std::string::npos) << error;
}
