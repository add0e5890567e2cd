#include "platform/input/input_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/time.h"

namespace Quillway::Platform {

namespace {

// 16 * 1024 * 1024 = 16,777,216 bytes; a file of exactly this size is still read.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
constexpr const char* kUsage =
    "expected 'frame N press X Y', 'frame N move X Y', 'frame N release' or 'frame N key NAME down|up'";

// The words are views into the line, so they live only as long as the script text. '\r' counts as
// space, which lets files with Windows line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Spaces at the end of the line leave start at the end, and no empty word is added.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A whole number from 0 to kMaxFrame: frames, the end, the version, a button.
bool ParseFrame(std::string_view w, long long& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && out >= 0 && out <= InputScript::kMaxFrame;
}

bool ParseSeed(std::string_view w, unsigned long long& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
}

bool IsStateHash(std::string_view w) {
    return w.size() == 16 &&
           std::all_of(w.begin(), w.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

const std::string kFrameRange = "from 0 to " + std::to_string(InputScript::kMaxFrame);

// strtof rather than from_chars, which the web build's standard library lacks for floats; the
// forms from_chars refuses (sign, space, hex) are refused first.
bool ParseCoordinate(std::string_view w, float& out) {
    if (w.empty() || w[0] == '+' || std::isspace(static_cast<unsigned char>(w[0])) ||
        w.find_first_of("xX") != std::string_view::npos)
        return false;
    // strtof needs a terminating zero, which a view into the line does not have.
    std::string text(w);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    // Text left over, as in "12a", is refused, and so are "inf", "nan" and numbers beyond float
    // range such as "1e99".
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string Lower(std::string_view w) {
    std::string s(w);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A piece of the script for a message: at most 80 characters, control and other bytes that are not
// printable ASCII escaped as \xNN, so a binary file cannot flood or garble the terminal.
std::string Quote(std::string_view w) {
    // Counts bytes of the input. An escaped byte takes four characters, so the result can be
    // longer than this.
    constexpr size_t kMaxQuoted = 80;
    std::string out = "'";
    for (size_t i = 0; i < w.size() && i < kMaxQuoted; ++i) {
        unsigned char c = static_cast<unsigned char>(w[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (w.size() > kMaxQuoted) out += "...";
    return out + "'";
}

// Ignores case and leaves out unchanged when the name is unknown. The names must match those in
// KeyName, or a recorded key would not read back.
bool ParseKey(std::string_view w, Key& out) {
    static const std::pair<const char*, Key> kKeys[] = {
        {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down},     {"a", Key::A},
        {"d", Key::D},       {"w", Key::W},         {"s", Key::S},   {"escape", Key::Escape}, {"p", Key::P}};
    std::string name = Lower(w);
    for (auto& [n, k] : kKeys)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "input script '" + path.string() + "': cannot read it (" + ec.message() + ")";
        return std::nullopt;
    }
    // Checked before reading, so a wrong file of huge size is never taken into memory.
    if (size > kMaxScriptBytes) {
        error = "input script '" + path.string() + "': larger than 16 MiB; is this the right file?";
        return std::nullopt;
    }
    // Binary, so that Parse sees the bytes as they are; it deals with '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "input script '" + path.string() + "': cannot open it";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path.string(), error);
}

// The state of one parse: the script so far and the line being read. Each keyword is a row of a
// table below; the loop finds the line's row and runs it. A line that no row of the script's
// version reads is refused with the usage.
struct InputScript::Reader {
    // Where a keyword's line may stand.
    enum class Place {
        Anywhere,
        First,    // once, before the first frame
        Header,   // before the first frame
        Closing,  // after 'end'
    };
    static constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();
    struct Keyword {
        std::string_view name;
        int since;  // the first version that reads it
        Place place;
        // The words the line holds, its keyword (and 'frame N' for an action) included; outside
        // them the usage is said, as for a value the handler cannot read.
        size_t minWords, maxWords;
        std::string usage;
        bool usageQuotesLine;
        bool (Reader::*read)(const Keyword&);
        // Whole line: read as it is, before comments are cut off (the store's JSON may hold '#').
        bool wholeLine = false;
    };

    Reader(std::string_view sourceName, std::string& errorOut) : source(sourceName), error(errorOut) {}

    std::string_view source;
    std::string& error;
    InputScript script;
    int lineNo = 0;
    std::string_view line;
    std::vector<std::string_view> w;
    bool held = false, sawFrame = false;
    long long lastPointerFrame = -1, lastFrame = -1;
    int lastPointerLine = 0;
    Step step;  // the event of the frame line being read

    bool ReadLine(std::string_view text);

private:
    static const std::vector<Keyword>& Keywords();
    static const std::vector<Keyword>& Actions();
    const Keyword* Find(const std::vector<Keyword>& table, std::string_view word, bool wholeLine) const;
    bool Run(const Keyword& k);
    bool Fail(const std::string& why);
    bool Misused(const Keyword& k) { return Fail(k.usage + (k.usageQuotesLine ? ", got " + Quote(line) : "")); }
    bool V2() const { return script.version_ >= 2; }

    bool Store(const Keyword& k);
    bool Version(const Keyword& k);
    bool Seed(const Keyword& k);
    bool Scene(const Keyword& k);
    bool Content(const Keyword& k);
    bool End(const Keyword& k);
    bool Hash(const Keyword& k);
    bool Frame(const Keyword& k);

    bool Press(const Keyword& k);
    bool Move(const Keyword& k);
    bool Release(const Keyword& k);
    bool KeyEvent(const Keyword& k);
    bool FrameTime(const Keyword& k);
    bool Mouse(const Keyword& k);
    bool Touch(const Keyword& k);
    bool Focus(const Keyword& k);
    bool App(const Keyword& k);

    bool Coordinates(size_t at);
    bool BadCoordinates(size_t at);
    bool Button(size_t at);
    bool Queue();
};

const std::vector<InputScript::Reader::Keyword>& InputScript::Reader::Keywords() {
    static const std::vector<Keyword> kKeywords = {
        {"store", 2, Place::Header, 1, kAnyCount, "", false, &Reader::Store, true},
        {"version", 1, Place::First, 2, 2, "'version' takes a whole number", false, &Reader::Version},
        {"seed", 2, Place::Header, 2, 2, "'seed' takes one value", false, &Reader::Seed},
        {"scene", 2, Place::Header, 2, 2, "'scene' takes one value", false, &Reader::Scene},
        {"content", 2, Place::Header, 2, 2, "'content' takes one value", false, &Reader::Content},
        {"end", 2, Place::Anywhere, 2, 2, "'end' takes a frame count " + kFrameRange, true, &Reader::End},
        {"hash", 3, Place::Closing, 2, 2, "'hash' takes a state hash of 16 hex digits", false, &Reader::Hash},
        {"frame", 1, Place::Anywhere, 3, kAnyCount, kUsage, true, &Reader::Frame},
    };
    return kKeywords;
}

// What 'frame N' is followed by.
const std::vector<InputScript::Reader::Keyword>& InputScript::Reader::Actions() {
    static const std::vector<Keyword> kActions = {
        {"press", 1, Place::Anywhere, 5, 6, "'press' takes two coordinates in pixels: 'frame N press X Y'", false,
         &Reader::Press},
        {"move", 1, Place::Anywhere, 5, 5, "'move' takes two coordinates in pixels: 'frame N move X Y'", false,
         &Reader::Move},
        {"release", 1, Place::Anywhere, 3, 3, "'release' takes no arguments", false, &Reader::Release},
        {"key", 1, Place::Anywhere, 5, 5, "'key' needs a key name and down or up: 'frame N key right down'", false,
         &Reader::KeyEvent},
        {"dt", 2, Place::Anywhere, 4, 4, "'dt' takes a frame time in seconds, at least 0", false, &Reader::FrameTime},
        {"mouse", 2, Place::Anywhere, 6, 7, "expected 'frame N mouse down|move|up X Y [BUTTON]'", false,
         &Reader::Mouse},
        {"touch", 2, Place::Anywhere, 7, 7, "expected 'frame N touch down|move|up FINGER X Y'", false, &Reader::Touch},
        {"focus", 2, Place::Anywhere, 4, 4, "expected 'frame N focus lost'", false, &Reader::Focus},
        {"app", 2, Place::Anywhere, 4, 4, "expected 'frame N app shown|hidden|focused|unfocused'", false, &Reader::App},
    };
    return kActions;
}

bool InputScript::Reader::ReadLine(std::string_view text) {
    ++lineNo;
    line = text;
    w = Words(line);
    if (!w.empty())
        if (const Keyword* k = Find(Keywords(), w[0], true)) return Run(*k);
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    w = Words(line);
    if (w.empty()) return true;
    const Keyword* k = Find(Keywords(), w[0], false);
    // Every keyword is matched without regard to case, the first one as the others.
    if (!k) return Fail(std::string(kUsage) + ", got " + Quote(line));
    return Run(*k);
}

const InputScript::Reader::Keyword* InputScript::Reader::Find(const std::vector<Keyword>& table, std::string_view word,
                                                              bool wholeLine) const {
    const std::string name = Lower(word);
    for (const Keyword& k : table)
        if (k.name == name && k.wholeLine == wholeLine && script.version_ >= k.since) return &k;
    return nullptr;
}

bool InputScript::Reader::Run(const Keyword& k) {
    const std::string name = "'" + std::string(k.name) + "'";
    switch (k.place) {
        case Place::Anywhere: break;
        case Place::First:
            if (sawFrame || script.version_ != 1) return Fail(name + " must come first, once");
            break;
        case Place::Header:
            if (sawFrame) return Fail(name + " belongs to the header, before the first frame");
            break;
        case Place::Closing:
            if (script.end_ < 0) return Fail(name + " closes the recording, after 'end'");
            break;
    }
    if (w.size() < k.minWords || w.size() > k.maxWords) return Misused(k);
    return (this->*k.read)(k);
}

bool InputScript::Reader::Fail(const std::string& why) {
    error = std::string(source) + ":" + std::to_string(lineNo) + ": " + why;
    return false;
}

bool InputScript::Reader::Store(const Keyword&) {
    auto json = nlohmann::json::parse(line.substr(static_cast<size_t>(w[0].data() - line.data()) + 5), nullptr, false);
    if (!json.is_object()) return Fail("'store' takes one JSON object of keys and whole numbers");
    for (auto& [key, value] : json.items()) {
        if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int>::min() ||
            value.get<long long>() > std::numeric_limits<int>::max())
            return Fail("store key " + Quote(key) + " is not a 32-bit whole number");
        script.header_.store[key] = value.get<int>();
    }
    return true;
}

bool InputScript::Reader::Version(const Keyword& k) {
    long long v = 0;
    if (!ParseFrame(w[1], v) || v < 1) return Misused(k);
    if (v > kVersion)
        return Fail("version " + std::to_string(v) + " is newer than this game reads (" + std::to_string(kVersion) +
                    ")");
    script.version_ = static_cast<int>(v);
    return true;
}

bool InputScript::Reader::Seed(const Keyword&) {
    if (!ParseSeed(w[1], script.header_.seed))
        return Fail("'seed' takes a whole number from 0 to " +
                    std::to_string(std::numeric_limits<unsigned long long>::max()) + ", got " + Quote(w[1]));
    return true;
}

bool InputScript::Reader::Scene(const Keyword&) {
    script.header_.scene = std::string(w[1]);
    return true;
}

bool InputScript::Reader::Content(const Keyword&) {
    script.header_.contentHash = std::string(w[1]);
    return true;
}

bool InputScript::Reader::End(const Keyword& k) { return ParseFrame(w[1], script.end_) || Misused(k); }

bool InputScript::Reader::Hash(const Keyword& k) {
    if (!IsStateHash(w[1])) return Misused(k);
    script.closingHash_ = Lower(w[1]);
    return true;
}

bool InputScript::Reader::Frame(const Keyword&) {
    step = Step{};
    step.line = lineNo;
    if (!ParseFrame(w[1], step.frame))
        return Fail(Quote(w[1]) + " is not a frame number (a whole number " + kFrameRange + ")");
    if (step.frame < lastFrame)
        return Fail("frame " + std::to_string(step.frame) + " comes after frame " + std::to_string(lastFrame) +
                    "; list the events in frame order");
    sawFrame = true;
    const Keyword* action = Find(Actions(), w[2], false);
    if (!action) return Fail("unknown action " + Quote(w[2]) + "; " + kUsage);
    if (!Run(*action)) return false;
    lastFrame = step.frame;
    return true;
}

bool InputScript::Reader::Press(const Keyword& k) {
    // The button came with version 2.
    if (w.size() == 6 && !V2()) return Misused(k);
    if (!Coordinates(3)) return BadCoordinates(3);
    if (w.size() == 6 && !Button(5)) return Fail("a button is a whole number from 0 to 15");
    step.kind = Kind::Press;
    return Queue();
}

bool InputScript::Reader::Move(const Keyword&) {
    if (!Coordinates(3)) return BadCoordinates(3);
    step.kind = Kind::Move;
    return Queue();
}

bool InputScript::Reader::Release(const Keyword&) {
    step.kind = Kind::Release;
    return Queue();
}

bool InputScript::Reader::KeyEvent(const Keyword&) {
    if (!ParseKey(w[3], step.key))
        return Fail("unknown key " + Quote(w[3]) + " (use left, right, up, down, a, d, w or s)");
    std::string dir = Lower(w[4]);
    if (dir != "down" && dir != "up") return Fail(Quote(w[4]) + " must be down or up");
    step.kind = dir == "down" ? Kind::KeyDown : Kind::KeyUp;
    return Queue();
}

// Not an event: the frame time from this frame on.
bool InputScript::Reader::FrameTime(const Keyword& k) {
    float dt = 0;
    if (!ParseCoordinate(w[3], dt) || dt < 0) return Misused(k);
    if (!script.frameTimes_.empty() && script.frameTimes_.back().first == step.frame)
        script.frameTimes_.back().second = dt;
    else
        script.frameTimes_.emplace_back(step.frame, dt);
    return true;
}

bool InputScript::Reader::Mouse(const Keyword& k) {
    std::string what = Lower(w[3]);
    if (what != "down" && what != "move" && what != "up") return Misused(k);
    if (!Coordinates(4)) return BadCoordinates(4);
    if (!Button(6)) return Fail("a button is a whole number from 0 to 15");
    step.kind = what == "down" ? Kind::MouseDown : what == "move" ? Kind::MouseMove : Kind::MouseUp;
    return Queue();
}

bool InputScript::Reader::Touch(const Keyword& k) {
    std::string what = Lower(w[3]);
    if (what != "down" && what != "move" && what != "up") return Misused(k);
    auto [p, ec] = std::from_chars(w[4].data(), w[4].data() + w[4].size(), step.finger);
    if (ec != std::errc() || p != w[4].data() + w[4].size()) return Fail(Quote(w[4]) + " is not a finger number");
    if (!Coordinates(5)) return BadCoordinates(5);
    step.kind = what == "down" ? Kind::TouchDown : what == "move" ? Kind::TouchMove : Kind::TouchUp;
    return Queue();
}

bool InputScript::Reader::Focus(const Keyword& k) {
    if (Lower(w[3]) != "lost") return Misused(k);
    step.kind = Kind::FocusLost;
    return Queue();
}

bool InputScript::Reader::App(const Keyword& k) {
    static const std::pair<const char*, Kind> kApp[] = {{"shown", Kind::AppShown},
                                                        {"hidden", Kind::AppHidden},
                                                        {"focused", Kind::AppFocused},
                                                        {"unfocused", Kind::AppUnfocused}};
    std::string what = Lower(w[3]);
    auto it = std::find_if(std::begin(kApp), std::end(kApp), [&](auto& a) { return what == a.first; });
    if (it == std::end(kApp)) return Misused(k);
    step.kind = it->second;
    return Queue();
}

bool InputScript::Reader::Coordinates(size_t at) {
    return ParseCoordinate(w[at], step.position.x) && ParseCoordinate(w[at + 1], step.position.y);
}

bool InputScript::Reader::BadCoordinates(size_t at) {
    return Fail("coordinates " + Quote(std::string(w[at]) + " " + std::string(w[at + 1])) +
                " are not two finite numbers");
}

// An optional button at word `at`.
bool InputScript::Reader::Button(size_t at) {
    long long b = 0;
    if (w.size() <= at) return true;
    if (!ParseFrame(w[at], b) || b > 15) return false;
    step.button = static_cast<int>(b);
    return true;
}

// A hand-written script drives the pointer directly, one event a frame; a recorded session holds
// the calls the driver received, which it sorts out itself.
bool InputScript::Reader::Queue() {
    if (!V2() && (step.kind == Kind::Press || step.kind == Kind::Move || step.kind == Kind::Release)) {
        if (step.frame == lastPointerFrame)
            return Fail("frame " + std::to_string(step.frame) + " already has a pointer event (line " +
                        std::to_string(lastPointerLine) + "); the input applies one per frame");
        if (step.kind == Kind::Press && held) return Fail("press while the pointer is already down; release it first");
        if (step.kind == Kind::Release && !held) return Fail("release while the pointer is up; press first");
        if (step.kind == Kind::Press) held = true;
        if (step.kind == Kind::Release) held = false;
        lastPointerFrame = step.frame;
        lastPointerLine = lineNo;
    }
    script.steps_.push_back(step);
    return true;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName, std::string& error) {
    Reader reader(sourceName, error);
    for (size_t pos = 0;;) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!reader.ReadLine(text.substr(pos, end - pos))) return std::nullopt;
        if (end == text.size()) break;
        pos = end + 1;
    }
    return std::move(reader.script);
}

void InputScript::Apply(long long frame, InputDriver& driver, const std::function<void(const Step&)>& app) const {
    // Finds the first step of this frame, then plays its steps in the order of the file. Nothing
    // is remembered between calls, so a skipped frame's steps are not made up for, and asking
    // twice plays them twice.
    auto it =
        std::lower_bound(steps_.begin(), steps_.end(), frame, [](const Step& s, long long f) { return s.frame < f; });
    for (; it != steps_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
            case Kind::Press: driver.Press(it->position, it->button); break;
            case Kind::Move: driver.MoveTo(it->position); break;
            case Kind::Release: driver.Release(); break;
            case Kind::KeyDown: driver.HandleKey(it->key, true); break;
            case Kind::KeyUp: driver.HandleKey(it->key, false); break;
            case Kind::MouseDown: driver.HandleMouse(PointerAction::Down, it->position, it->button); break;
            case Kind::MouseMove: driver.HandleMouse(PointerAction::Move, it->position, it->button); break;
            case Kind::MouseUp: driver.HandleMouse(PointerAction::Up, it->position, it->button); break;
            case Kind::TouchDown: driver.HandleTouch(PointerAction::Down, it->finger, it->position); break;
            case Kind::TouchMove: driver.HandleTouch(PointerAction::Move, it->finger, it->position); break;
            case Kind::TouchUp: driver.HandleTouch(PointerAction::Up, it->finger, it->position); break;
            case Kind::FocusLost: driver.HandleFocusLost(); break;
            case Kind::AppShown:
            case Kind::AppHidden:
            case Kind::AppFocused:
            case Kind::AppUnfocused:
                // These concern the application and not the driver; without a callback they are
                // passed over.
                if (app) app(*it);
                break;
        }
    }
}

float InputScript::FrameTime(long long frame, float fallback) const {
    // Finds the first entry after this frame; the one before it is in force, as a time holds until
    // the next is given. With 0.016 from frame 5 and 0.033 from frame 10, frame 9 gets 0.016,
    // frame 10 gets 0.033 and frame 3 the fallback.
    auto it = std::upper_bound(frameTimes_.begin(), frameTimes_.end(), frame,
                               [](long long f, const std::pair<long long, float>& t) { return f < t.first; });
    return it == frameTimes_.begin() ? fallback : std::prev(it)->second;
}

namespace {

const char* KeyName(Key key) {
    static const char* kNames[] = {"left", "right", "up", "down", "a", "d", "w", "s", "escape", "p"};
    // Catches a key added to the enum without a name, but not a wrong order: the names are indexed
    // by the enum's value.
    static_assert(std::size(kNames) == kKeyCount);
    return kNames[static_cast<int>(key)];
}

// Shortest text that reads back as the same float.
std::string Number(float f) {
    char buf[32];
    // Nine significant digits are enough to restore any float exactly, so replayed positions and
    // frame times do not drift. 0.5 stays "0.5", while 0.1f becomes "0.100000001".
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

}  // namespace

// Gives one line without its newline, in a form Parse accepts. Mouse, touch, focus and app lines,
// and a press with a button, need version 2, which the recorder declares.
std::string InputScript::Format(const Step& s) {
    std::string at = Number(s.position.x) + " " + Number(s.position.y);
    std::string out = "frame " + std::to_string(s.frame) + " ";
    switch (s.kind) {
        case Kind::Press: return out + "press " + at + (s.button ? " " + std::to_string(s.button) : "");
        case Kind::Move: return out + "move " + at;
        case Kind::Release: return out + "release";
        case Kind::KeyDown: return out + "key " + KeyName(s.key) + " down";
        case Kind::KeyUp: return out + "key " + KeyName(s.key) + " up";
        case Kind::MouseDown: return out + "mouse down " + at + " " + std::to_string(s.button);
        // Has no button, as HandleMouse ignores it for moves.
        case Kind::MouseMove: return out + "mouse move " + at;
        case Kind::MouseUp: return out + "mouse up " + at + " " + std::to_string(s.button);
        case Kind::TouchDown: return out + "touch down " + std::to_string(s.finger) + " " + at;
        case Kind::TouchMove: return out + "touch move " + std::to_string(s.finger) + " " + at;
        case Kind::TouchUp: return out + "touch up " + std::to_string(s.finger) + " " + at;
        case Kind::FocusLost: return out + "focus lost";
        case Kind::AppShown: return out + "app shown";
        case Kind::AppHidden: return out + "app hidden";
        case Kind::AppFocused: return out + "app focused";
        case Kind::AppUnfocused: return out + "app unfocused";
    }
    return out;
}

InputRecorder::~InputRecorder() = default;

bool InputRecorder::Open(const std::filesystem::path& path, const InputScript::Header& header, std::string& error) {
    if (!file_.Open(path)) {
        error = "cannot write the recording " + file_.Error();
        return false;
    }
    lastDelta_ = -1;
    Line("version " + std::to_string(InputScript::kVersion));
    Line("seed " + std::to_string(header.seed));
    if (!header.scene.empty()) Line("scene " + header.scene);
    if (!header.contentHash.empty()) Line("content " + header.contentHash);
    nlohmann::json store = nlohmann::json::object();
    for (auto& [key, value] : header.store) store[key] = value;
    Line("store " + store.dump());
    if (!file_.Flush()) {
        error = "cannot write the recording " + file_.Error();
        file_.Close();
        return false;
    }
    return true;
}

void InputRecorder::Line(const std::string& text) {
    if (!file_.IsOpen()) return;
    file_.Write(text);
    file_.Write("\n", 1);
}

void InputRecorder::Note(InputScript::Step step) {
    // Stamped with the frame count at the time of the call; whatever frame the caller put in the
    // step is overwritten.
    step.frame = Time::FrameCount();
    Line(InputScript::Format(step));
}

void InputRecorder::FrameBegun(long long frame, float realDelta) {
    if (!file_.IsOpen()) return;
    if (realDelta != lastDelta_) {
        Line("frame " + std::to_string(frame) + " dt " + Number(realDelta));
        lastDelta_ = realDelta;
    }
    // The lines of the frame before: a session cut short keeps what it played.
    file_.Flush();
}

bool InputRecorder::Finish(long long framesRun, const std::string& stateHash, std::string& error) {
    if (!file_.IsOpen()) return true;
    Line("end " + std::to_string(framesRun));
    Line("hash " + stateHash);
    if (file_.Close()) return true;
    error = "cannot write the recording " + file_.Error();
    return false;
}

}  // namespace Quillway::Platform
