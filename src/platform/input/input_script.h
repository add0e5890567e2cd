#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/output_file.h"
#include "platform/input/input_driver.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {

// A recorded finger: a text file of timed pointer and key events.
//
//   # comments and blank lines are ignored
//   frame 10 press 270 400      press at (270, 400) pixels, origin at the bottom left
//   frame 12 move 280 420
//   frame 30 release
//   frame 40 key right down     keys: left right up down a d w s escape p; down or up
//
// Frames are counted by the caller (the frame about to run, from 0). Each line is a call on the
// InputDriver queued just before that frame runs.
//
// Without a version line (version 1, hand-written scripts) each frame holds at most one press,
// move or release, frames only go forward, a press needs the pointer to be up and a release needs
// it to be down. A script that opens with "version 3" (what --record writes) is a whole session:
//
//   version 3
//   seed 1                      the random source's seed
//   scene Boot                  the scene the run starts with
//   content 9f3c...             a hash of the content folder (ContentHash)
//   store {"NumLevel": 2}       the settings store's keys and values at the start
//   frame 0 dt 0.0166666675     the frame time of this frame and of the frames after it
//   frame 5 mouse down 270 400 0    window events, as the window handed them over:
//   frame 5 mouse move 271 401      mouse down|move|up X Y [BUTTON], touch down|move|up FINGER X Y,
//   frame 9 focus lost              focus lost; press X Y may carry a button too
//   frame 9 app unfocused       the application hidden, shown, unfocused or focused again
//   end 600                     how many frames the session ran
//   hash 3f1c0a9e5b7d2468       the state hash it ended with (HashSceneState, as --state-hash)
//
// A session holds any number of events per frame, in the order they were made; the driver still
// applies them one per frame as it always does, so a replay sees exactly what the session saw.
// The recorder writes the end and hash lines last: a version 3 script without them was cut short.
// Version 2 (recordings from before the hash) is read the same way and has no hash to check.
// Frame numbers and the end run to kMaxFrame, as a run counts its frames.
class InputScript {
public:
    enum class Kind {
        Press,
        Move,
        Release,
        KeyDown,
        KeyUp,
        MouseDown,
        MouseMove,
        MouseUp,
        TouchDown,
        TouchMove,
        TouchUp,
        FocusLost,
        AppShown,
        AppHidden,
        AppFocused,
        AppUnfocused,
    };
    struct Step {
        long long frame = 0;
        Kind kind = Kind::Move;
        Vec2 position;
        Key key = Key::Left;
        int button = 0;
        long long finger = 0;
        int line = 0;
    };
    // What a version 2 script says about the session it came from.
    struct Header {
        unsigned long long seed = 1;
        std::string scene;
        std::string contentHash;
        std::map<std::string, int> store;
    };
    static constexpr int kVersion = 3;
    static constexpr long long kMaxFrame = 2147483647;

    // Nothing on failure, with the error naming the file and line.
    static std::optional<InputScript> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<InputScript> Parse(std::string_view text, std::string_view sourceName, std::string& error);

    // Queues the steps of `frame` on the driver; call it just before running that frame. The
    // application's steps (App*), which the driver does not take, go to `app` when it is given.
    void Apply(long long frame, InputDriver& driver, const std::function<void(const Step&)>& app = {}) const;
    // The frame time of `frame` as recorded; `fallback` when the script records none.
    float FrameTime(long long frame, float fallback) const;

    int Version() const { return version_; }
    const Header& SessionHeader() const { return header_; }
    const std::vector<Step>& Steps() const { return steps_; }
    long long LastFrame() const { return steps_.empty() ? -1 : steps_.back().frame; }
    // The number of frames the recorded session ran; -1 when the script does not say.
    long long EndFrame() const { return end_; }
    // Whether the script should close with the session's state hash (what --record writes), and
    // that hash as 16 hex digits: empty when the script was cut short.
    bool ClosesWithHash() const { return version_ >= 3; }
    const std::string& ClosingHash() const { return closingHash_; }

    // The text of one step, as Parse reads it back.
    static std::string Format(const Step& step);

private:
    struct Reader;  // Parse's keyword table and state

    int version_ = 1;
    Header header_;
    std::vector<Step> steps_;
    std::vector<std::pair<long long, float>> frameTimes_;  // (first frame, time), by frame
    long long end_ = -1;
    std::string closingHash_;
};

// Writes a session as a version 3 input script while it runs: the header at once, then every call
// made on the InputDriver (through InputDriver::SetRecorder) stamped with the frame it is for,
// and each frame's time step when it changes. Lines are flushed at the end of every frame, so a
// session that crashes keeps what it played. The file is an OutputFile: a regular file or a new
// one, every write checked. Main thread only.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // False, with the reason, when the file cannot be written.
    bool Open(const std::filesystem::path& path, const InputScript::Header& header, std::string& error);
    bool IsOpen() const { return file_.IsOpen(); }

    // Called by the driver: one call it received, for the next frame to run (Time::FrameCount).
    void Note(InputScript::Step step);
    // Called by the driver at the start of each frame (the frame's index and real frame time).
    void FrameBegun(long long frame, float realDelta);
    // Writes the end line (the frames run so far) and the state hash the session ended with (16 hex
    // digits), and closes the file. False, with "PATH: reason", when any write failed.
    bool Finish(long long framesRun, const std::string& stateHash, std::string& error);

private:
    void Line(const std::string& text);

    OutputFile file_;
    float lastDelta_ = -1;
};

}  // namespace Quillway::Platform
