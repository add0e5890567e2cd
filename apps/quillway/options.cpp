#include "options.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "autoplay/player_model.h"

namespace Quillway::App {

// The text is a raw string literal, so line breaks and spaces print exactly as typed, and the
// pointer stays valid for the whole program and must not be freed. The list is separate from the
// comparisons in ParseOptions, so a new flag has to be added in both places.
const char* HelpText() {
    return R"(quillway - draw a route, drive it, beat the boss.

Usage: quillway [flags]

  (no flags)            open the game in a window (needs a display)
  --headless            run without a window, with a fixed frame time of 1/60 s
  --frames N            headless: stop after N frames (0 to 2147483647)
  --start               headless: press the menu's start button once it shows
  --scene NAME          start the scene content/scenes/NAME.json instead of the boot scene
  --input-script FILE   headless: play a scripted finger (lines "frame F press X Y",
                        "frame F move X Y", "frame F release"; pixels from the bottom left),
                        or a --record session, replayed to its end; exit code 1 when
                        the replay ends in another state hash than the recording did,
                        or the recording was cut short
  --autoplay            the game plays itself through the finger: in the window at
                        normal speed, or with --headless as fast as it can
  --speed N             window autoplay: play N times faster than normal (1 to 1000,
                        default 1)
  --levels N            autoplay: play N levels of the cycle, from the stored counters
                        (1 to 2147483647)
  --cycle               autoplay: play every level of the cycle once
  --screenshots DIR     autoplay: write PNGs of the key moments of each level into DIR
  --screenshot FILE     headless: write one PNG after the last frame (see --frames)
  --audio-out FILE      write the run's sound as a 16-bit stereo WAV (headless too);
                        this, --record and --screenshot write a regular file or a new
                        one only, and exit non-zero naming the path and the reason when
                        they cannot
  --profile             autoplay: print the time of each phase of the frame per level
  --seed N              seed of the random source (0 to 18446744073709551615, default 1)
  --data-dir DIR        folder of the settings store and analytics file
                        (default: $QUILLWAY_DATA_DIR, else $XDG_DATA_HOME/quillway)
  --content-dir DIR     content folder (default: the one beside the program)
  --record FILE         write the whole session (window or headless) as an input script
                        that --input-script replays on a fresh temporary store; it ends
                        with the state hash the session ended with (the format:
                        docs/platform/ui.md, "Recorded sessions")
  --state-hash          print "state hash <hex>" at exit, to compare two runs
  --watch               reload the content folder when a file changes: the current scene
                        restarts with the new content (sound recipes too) straight into
                        play, keeping the store
  --simulate MODEL      headless: a simulated player (plain, novice, casual or expert)
                        plays each level of --scene NAME, of --cycle, or else the first
                        level of the cycle, on a 540 x 960 screen; one line per level,
                        "level K  NAME  MODEL  won W of N", the mean car health and boss
                        time of the won runs, then a summary; runs use every core
  --runs N              --simulate: seeded runs per level, seeds --seed to --seed + N - 1
                        (1 to 100000, default 1)
  --validate            load every scene, template and asset; print every problem;
                        exit code 1 when there is one
  --edit-script FILE    with --scene NAME: run the level editor's commands of FILE on
                        the scene headless (docs/designers/editor.md), print one line
                        per command and save; exit code 1 at the first refused command
  --verbose             also print information lines (scenes, analytics, haptics,
                        routes); QUILLWAY_LOG=info does the same
  --help                this text
)";
}

namespace {

// Every numeric flag's range: what the run counts in (frames and levels in an int) or what makes
// sense (the speed, whose frames the window must keep up with).
constexpr long long kMaxCount = std::numeric_limits<int>::max();
constexpr long long kMaxSpeed = 1000;
constexpr long long kMaxRuns = 100000;

template <class T>
bool ParseWhole(std::string_view s, T min, T max, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= min && out <= max;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // One checked parse for every numeric flag: a whole number within [min, max], or an error
        // naming the flag, the range and the value.
        auto number = [&]<class T>(T& out, T min, T max) {
            std::string v;
            if (!value(v)) return false;
            if (!ParseWhole(v, min, max, out)) {
                error = std::string(a) + " needs a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", got '" + v + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--validate")
            o.validate = true;
        else if (a == "--start")
            o.start = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--cycle")
            o.cycle = true;
        else if (a == "--profile")
            o.profile = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--speed") {
            if (!number(n, 1LL, kMaxSpeed)) return std::nullopt;
            o.speed = static_cast<int>(n);
        } else if (a == "--frames") {
            if (!number(n, 0LL, kMaxCount)) return std::nullopt;
            o.frames = static_cast<int>(n);
        } else if (a == "--levels") {
            if (!number(n, 1LL, kMaxCount)) return std::nullopt;
            o.levels = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!number(o.seed, 0ULL, std::numeric_limits<unsigned long long>::max())) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--content-dir") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--input-script") {
            if (!value(o.inputScript)) return std::nullopt;
        } else if (a == "--screenshots") {
            if (!value(o.screenshotsDir)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return std::nullopt;
        }
        // Designer and bug-report tools.
        else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--state-hash")
            o.stateHash = true;
        else if (a == "--watch")
            o.watch = true;
        else if (a == "--edit-script") {
            if (!value(o.editScript)) return std::nullopt;
        } else if (a == "--simulate") {
            if (!value(o.simulate)) return std::nullopt;
            if (!Autoplay::PlayerModel::Find(o.simulate)) {
                error = "--simulate needs one of " + Autoplay::PlayerModel::Names() + ", got '" + o.simulate + "'";
                return std::nullopt;
            }
        } else if (a == "--runs") {
            if (!number(n, 1LL, kMaxRuns)) return std::nullopt;
            o.runs = static_cast<int>(n);
        } else {
            error = "unknown flag '" + std::string(a) + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!o.simulate.empty())
        o.headless = true;
    else if (o.cycle || o.levels > 0)
        o.autoplay = true;
    if (!o.editScript.empty() && o.scene.empty()) {
        error = "--edit-script needs --scene NAME: the scene it edits";
        return std::nullopt;
    }
    return o;
}

}  // namespace Quillway::App
