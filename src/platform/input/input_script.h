#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_driver.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {

// A recorded finger for headless runs: a text file of timed pointer and key events.
//
//   # comments and blank lines are ignored
//   frame 10 press 270 400      press at (270, 400) pixels, origin at the bottom left
//   frame 12 move 280 420
//   frame 30 release
//   frame 40 key right down     keys: left right up down a d w s escape p; down or up
//
// Frames are counted by the caller (the frame about to run, from 0). The input applies one
// pointer event per frame, so each frame holds at most one press, move or release, and frames
// only go forward. A press needs the pointer to be up and a release needs it to be down.
class InputScript {
public:
    enum class Kind { Press, Move, Release, KeyDown, KeyUp };
    struct Step {
        long long frame = 0;
        Kind kind = Kind::Move;
        Vec2 position;
        Key key = Key::Left;
        int line = 0;
    };

    // Nothing on failure, with the error naming the file and line.
    static std::optional<InputScript> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<InputScript> Parse(std::string_view text, std::string_view sourceName, std::string& error);

    // Queues the steps of `frame` on the driver; call it just before running that frame.
    void Apply(long long frame, InputDriver& driver) const;

    const std::vector<Step>& Steps() const { return steps_; }
    long long LastFrame() const { return steps_.empty() ? -1 : steps_.back().frame; }

private:
    std::vector<Step> steps_;
};

}  // namespace Quillway::Platform
