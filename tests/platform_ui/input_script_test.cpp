#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "platform/core/time.h"
#include "platform/input/input_script.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

TEST(InputScript, DrivesThePointerAndKeysAtTheirFrames) {
    Testing::TempContent dir;
    // The text mixes what an editor may leave behind: comment and blank lines, a trailing comment,
    // one CRLF ending, key names in either case and no newline at the end.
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
        // Apply must come before the frame is run, or each event would show one frame late.
        script->Apply(frame, in);
        t.Frame();
        // Tenths as whole numbers keep the half pixel without float formatting: 280.5 becomes
        // 2805.
        std::string s = std::to_string(frame) + (in.PointerHeld() ? " held " : " up ") +
                        std::to_string(static_cast<int>(in.PointerPosition().x * 10)) + " " +
                        std::to_string(static_cast<int>(in.GetAxis("Horizontal")));
        seen.push_back(s);
    }
    // The release in frame 5 leaves the pointer at 280.5, and the key keeps the axis at 1 until
    // frame 6 lets it go.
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
        {"frame 4294967296 press 1 2",
         "s.txt:1: '4294967296' is not a frame number (a whole number from 0 to 2147483647)"},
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

namespace {

// What the driver shows after each frame: enough to tell two runs of its queue apart.
std::string PointerState(const InputDriver& in) {
    // snprintf cuts the text to fit the buffer. Positions are compared to three decimals, which
    // bounds how small a replay difference can show up.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%s%s %.3f %.3f b%d h%.0f", in.PointerHeld() ? "held" : "up",
                  in.PointerDownThisFrame() ? " down" : "", in.PointerUpThisFrame() ? " lifted" : "",
                  in.PointerPosition().x, in.PointerPosition().y, in.PointerButton(), in.GetAxis("Horizontal"));
    return buf;
}

}  // namespace

// A session of every kind of call (window mouse and touch with several events in one frame, merged
// window moves, keys, a lost focus, the headless finger) and varying frame times, recorded and
// replayed on a fresh driver, shows the same pointer frame for frame and keeps its header.
TEST(InputScript, ARecordedSessionReplaysFrameForFrame) {
    Testing::TempContent dir;
    const auto file = dir.Root() / "session.txt";
    using Step = std::function<void(InputDriver&)>;
    const std::vector<std::pair<long long, Step>> session = {
        {1,
         [](InputDriver& d) {
             d.HandleMouse(PointerAction::Down, {100.25f, 200}, 0);
         }},
        {1,
         [](InputDriver& d) {
             d.HandleMouse(PointerAction::Move, {110, 205.5f});
         }},
        {1,
         [](InputDriver& d) {
             d.HandleMouse(PointerAction::Move, {120, 210});
         }},
        {2,
         [](InputDriver& d) {
             d.HandleMouse(PointerAction::Move, {130, 215});
         }},
        {2,
         [](InputDriver& d) {
             d.HandleTouch(PointerAction::Down, 7, {1, 1});
         }},  // ignored: the mouse owns it
        {3, [](InputDriver& d) { d.HandleKey(Key::Right, true); }},
        {4,
         [](InputDriver& d) {
             d.HandleMouse(PointerAction::Up, {131, 216}, 0);
         }},
        {6,
         [](InputDriver& d) {
             d.HandleTouch(PointerAction::Down, 7, {300, 400});
         }},
        {6,
         [](InputDriver& d) {
             d.HandleTouch(PointerAction::Move, 7, {1.0f / 3, 401});
         }},
        {8, [](InputDriver& d) { d.HandleFocusLost(); }},
        {10,
         [](InputDriver& d) {
             d.Press({50, 60}, 1);
         }},
        {10,
         [](InputDriver& d) {
             d.MoveTo({55, 65});
         }},
        {12, [](InputDriver& d) { d.Release(); }},
    };
    auto frameTime = [](long long frame) { return frame < 5 ? 1.0f / 60 : frame < 9 ? 0.05f : 1.0f / 30; };
    const long long kFrames = 16;

    std::vector<std::string> original;
    {
        Testing::TestEngine t;
        t.NewScene();
        auto& in = t.engine().Service<InputDriver>();
        InputRecorder recorder;
        InputScript::Header header;
        header.seed = 42;
        header.scene = "Level3";
        header.contentHash = "00ff00ff00ff00ff";
        header.store = {{"NumLevel", 3}, {"odd # key", -7}};
        std::string error;
        ASSERT_TRUE(recorder.Open(file, header, error)) << error;
        in.SetRecorder(&recorder);
        for (long long frame = 0; frame < kFrames; ++frame) {
            for (auto& [at, call] : session)
                if (at == frame) call(in);
            t.Frame(frameTime(frame));
            original.push_back(PointerState(in));
        }
        ASSERT_TRUE(recorder.Finish(Time::FrameCount(), "0123456789abcdef", error)) << error;
        in.SetRecorder(nullptr);
    }

    std::string error;
    auto script = InputScript::Load(file, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->Version(), 3);
    EXPECT_EQ(script->EndFrame(), kFrames);
    EXPECT_EQ(script->ClosingHash(), "0123456789abcdef");
    EXPECT_EQ(script->SessionHeader().seed, 42u);
    EXPECT_EQ(script->SessionHeader().scene, "Level3");
    EXPECT_EQ(script->SessionHeader().contentHash, "00ff00ff00ff00ff");
    EXPECT_EQ(script->SessionHeader().store, (std::map<std::string, int>{{"NumLevel", 3}, {"odd # key", -7}}));
    for (long long frame = 0; frame < kFrames; ++frame)
        EXPECT_EQ(script->FrameTime(frame, -1), frameTime(frame)) << "frame " << frame;

    Testing::TestEngine t;
    t.NewScene();
    auto& in = t.engine().Service<InputDriver>();
    std::vector<std::string> replayed;
    for (long long frame = 0; frame < script->EndFrame(); ++frame) {
        script->Apply(frame, in);
        t.Frame(script->FrameTime(frame, 1.0f / 60));
        replayed.push_back(PointerState(in));
    }
    EXPECT_EQ(replayed, original);
    // The queue really was exercised: the press applied first, the window's moves of frames 1 and 2
    // merged into one while they waited (which only replaying the calls themselves reproduces).
    EXPECT_EQ(original[1], "held down 100.250 200.000 b0 h0");
    EXPECT_EQ(original[2], "held 130.000 215.000 b0 h0");
}

TEST(InputScript, RecordedSessionLinesAreCheckedToo) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"version 4", "s.txt:1: version 4 is newer than this game reads (3)"},
        {"frame 1 press 1 2\nversion 2", "s.txt:2: 'version' must come first"},
        {"version 2\nversion 2", "s.txt:2: 'version' must come first"},
        {"version 2\nstore [1, 2]", "s.txt:2: 'store' takes one JSON object"},
        {"version 2\nstore {\"a\": 1.5}", "s.txt:2: store key 'a' is not a 32-bit whole number"},
        {"version 2\nframe 0 dt 0.1\nseed 3", "s.txt:3: 'seed' belongs to the header"},
        {"version 2\nframe 0 dt -1", "s.txt:2: 'dt' takes a frame time in seconds"},
        {"version 2\nframe 0 mouse jump 1 2", "s.txt:2: expected 'frame N mouse down|move|up X Y [BUTTON]'"},
        {"version 2\nframe 0 mouse down 1 2 99", "s.txt:2: a button is a whole number from 0 to 15"},
        {"version 2\nframe 0 touch down x 1 2", "s.txt:2: 'x' is not a finger number"},
        {"version 2\nframe 0 focus found", "s.txt:2: expected 'frame N focus lost'"},
        {"version 2\nframe 0 app gone", "s.txt:2: expected 'frame N app shown|hidden|focused|unfocused'"},
        {"version 2\nend many", "s.txt:2: 'end' takes a frame count"},
        // Numbers beyond what a run counts in are errors, not frames that wrap around.
        {"version 3\nend 3000000000", "s.txt:2: 'end' takes a frame count from 0 to 2147483647, got 'end 3000000000'"},
        {"version 3\nend 9223372036854775807", "s.txt:2: 'end' takes a frame count from 0 to 2147483647"},
        {"version 3\nend 99999999999999999999", "s.txt:2: 'end' takes a frame count from 0 to 2147483647"},
        {"version 3\nframe 2147483648 dt 0.1", "s.txt:2: '2147483648' is not a frame number (a whole number from 0 to"},
        {"version 3\nseed 18446744073709551616",
         "s.txt:2: 'seed' takes a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {"version 3\nseed -1", "s.txt:2: 'seed' takes a whole number from 0"},
        {"version 3\nhash 0123456789abcdef", "s.txt:2: 'hash' closes the recording, after 'end'"},
        {"version 3\nend 5\nhash 0123", "s.txt:3: 'hash' takes a state hash of 16 hex digits"},
        // Lines of a recorded session are not words of a hand-written script.
        {"frame 0 dt 0.1", "s.txt:1: unknown action 'dt'"},
        {"seed 3", "s.txt:1: expected 'frame N press X Y'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
}

// A script that says it closes with a hash (version 3, what --record writes) and lacks it was cut
// short; older recordings and hand-written scripts carry none and are not expected to.
TEST(InputScript, OnlyARecordingClosesWithItsStateHash) {
    struct Case {
        const char* text;
        bool closes;
        const char* hash;
    };
    const Case cases[] = {
        {"version 3\nseed 1\nframe 0 dt 0.1\nend 3\nhash 00FF00ff00ff00ff\n", true, "00ff00ff00ff00ff"},
        {"version 3\nseed 1\nframe 0 dt 0.1\n", true, ""},
        {"version 3\nseed 1\nframe 0 dt 0.1\nend 3\n", true, ""},
        {"version 2\nseed 1\nframe 0 dt 0.1\nend 3\n", false, ""},
        {"frame 1 press 1 2\nframe 2 release\n", false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = InputScript::Parse(c.text, "s.txt", error);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->ClosesWithHash(), c.closes) << c.text;
        EXPECT_EQ(script->ClosingHash(), c.hash) << c.text;
    }
}
