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

constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
constexpr const char* kUsage =
    "expected 'frame N press X Y', 'frame N move X Y', 'frame N release' or 'frame N key NAME down|up'";

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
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
    std::string text(w);
    char* end = nullptr;
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string Lower(std::string_view w) {
    std::string s(w);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A piece of the script for a message: at most 80 characters, control and other bytes that are not
// printable ASCII escaped as \xNN, so a binary file cannot flood or garble the terminal.
std::string Quote(std::string_view w) {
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
    if (size > kMaxScriptBytes) {
        error = "input script '" + path.string() + "': larger than 16 MiB; is this the right file?";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "input script '" + path.string() + "': cannot open it";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path.string(), error);
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName, std::string& error) {
    InputScript script;
    bool held = false, sawFrame = false;
    long long lastPointerFrame = -1, lastFrame = -1;
    int lastPointerLine = 0;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const bool last = end == text.size();
        auto fail = [&](const std::string& why) {
            error = std::string(sourceName) + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        // The store is one JSON object, which may hold '#' in its keys.
        if (auto w0 = Words(line); script.version_ >= 2 && !w0.empty() && Lower(w0[0]) == "store") {
            if (sawFrame) return fail("'store' belongs to the header, before the first frame");
            auto json =
                nlohmann::json::parse(line.substr(static_cast<size_t>(w0[0].data() - line.data()) + 5), nullptr, false);
            if (!json.is_object()) return fail("'store' takes one JSON object of keys and whole numbers");
            for (auto& [key, value] : json.items()) {
                if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int>::min() ||
                    value.get<long long>() > std::numeric_limits<int>::max())
                    return fail("store key " + Quote(key) + " is not a 32-bit whole number");
                script.header_.store[key] = value.get<int>();
            }
            if (last) break;
            continue;
        }
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) {
            if (last) break;
            continue;
        }
        const std::string head = Lower(w[0]);
        if (head == "version") {
            long long v = 0;
            if (sawFrame || script.version_ != 1) return fail("'version' must come first, once");
            if (w.size() != 2 || !ParseFrame(w[1], v) || v < 1) return fail("'version' takes a whole number");
            if (v > kVersion)
                return fail("version " + std::to_string(v) + " is newer than this game reads (" +
                            std::to_string(kVersion) + ")");
            script.version_ = static_cast<int>(v);
            if (last) break;
            continue;
        }
        const bool v2 = script.version_ >= 2;
        if (v2 && (head == "seed" || head == "scene" || head == "content")) {
            if (sawFrame) return fail("'" + head + "' belongs to the header, before the first frame");
            if (w.size() != 2) return fail("'" + head + "' takes one value");
            if (head == "seed") {
                if (!ParseSeed(w[1], script.header_.seed))
                    return fail("'seed' takes a whole number from 0 to " +
                                std::to_string(std::numeric_limits<unsigned long long>::max()) + ", got " +
                                Quote(w[1]));
            } else if (head == "scene") {
                script.header_.scene = std::string(w[1]);
            } else {
                script.header_.contentHash = std::string(w[1]);
            }
            if (last) break;
            continue;
        }
        if (v2 && head == "end") {
            if (w.size() != 2 || !ParseFrame(w[1], script.end_))
                return fail("'end' takes a frame count " + kFrameRange + ", got " + Quote(line));
            if (last) break;
            continue;
        }
        if (script.version_ >= 3 && head == "hash") {
            if (script.end_ < 0) return fail("'hash' closes the recording, after 'end'");
            if (w.size() != 2 || !IsStateHash(w[1])) return fail("'hash' takes a state hash of 16 hex digits");
            script.closingHash_ = Lower(w[1]);
            if (last) break;
            continue;
        }
        Step step;
        step.line = lineNo;
        // Every keyword is matched without regard to case, the first one as the others.
        if (head != "frame" || w.size() < 3) return fail(std::string(kUsage) + ", got " + Quote(line));
        if (!ParseFrame(w[1], step.frame))
            return fail(Quote(w[1]) + " is not a frame number (a whole number " + kFrameRange + ")");
        if (step.frame < lastFrame)
            return fail("frame " + std::to_string(step.frame) + " comes after frame " + std::to_string(lastFrame) +
                        "; list the events in frame order");
        sawFrame = true;
        std::string action = Lower(w[2]);
        auto coordinates = [&](size_t at) {
            return ParseCoordinate(w[at], step.position.x) && ParseCoordinate(w[at + 1], step.position.y);
        };
        auto badCoordinates = [&](size_t at) {
            return fail("coordinates " + Quote(std::string(w[at]) + " " + std::string(w[at + 1])) +
                        " are not two finite numbers");
        };
        auto button = [&](size_t at) {
            long long b = 0;
            if (w.size() <= at) return true;
            if (!ParseFrame(w[at], b) || b > 15) return false;
            step.button = static_cast<int>(b);
            return true;
        };
        if (action == "press" || action == "move") {
            const bool withButton = v2 && action == "press" && w.size() == 6;
            if (w.size() != 5 && !withButton)
                return fail("'" + action + "' takes two coordinates in pixels: 'frame N " + action + " X Y'");
            if (!coordinates(3)) return badCoordinates(3);
            if (withButton && !button(5)) return fail("a button is a whole number from 0 to 15");
            step.kind = action == "press" ? Kind::Press : Kind::Move;
        } else if (action == "release") {
            if (w.size() != 3) return fail("'release' takes no arguments");
            step.kind = Kind::Release;
        } else if (action == "key") {
            if (w.size() != 5) return fail("'key' needs a key name and down or up: 'frame N key right down'");
            if (!ParseKey(w[3], step.key))
                return fail("unknown key " + Quote(w[3]) + " (use left, right, up, down, a, d, w or s)");
            std::string dir = Lower(w[4]);
            if (dir != "down" && dir != "up") return fail(Quote(w[4]) + " must be down or up");
            step.kind = dir == "down" ? Kind::KeyDown : Kind::KeyUp;
        } else if (v2 && action == "dt") {
            float dt = 0;
            if (w.size() != 4 || !ParseCoordinate(w[3], dt) || dt < 0)
                return fail("'dt' takes a frame time in seconds, at least 0");
            if (!script.frameTimes_.empty() && script.frameTimes_.back().first == step.frame)
                script.frameTimes_.back().second = dt;
            else
                script.frameTimes_.emplace_back(step.frame, dt);
            lastFrame = step.frame;
            if (last) break;
            continue;
        } else if (v2 && action == "mouse") {
            std::string what = w.size() > 3 ? Lower(w[3]) : "";
            if ((what != "down" && what != "move" && what != "up") || w.size() < 6 || w.size() > 7)
                return fail("expected 'frame N mouse down|move|up X Y [BUTTON]'");
            if (!coordinates(4)) return badCoordinates(4);
            if (!button(6)) return fail("a button is a whole number from 0 to 15");
            step.kind = what == "down" ? Kind::MouseDown : what == "move" ? Kind::MouseMove : Kind::MouseUp;
        } else if (v2 && action == "touch") {
            std::string what = w.size() > 3 ? Lower(w[3]) : "";
            if ((what != "down" && what != "move" && what != "up") || w.size() != 7)
                return fail("expected 'frame N touch down|move|up FINGER X Y'");
            auto [p, ec] = std::from_chars(w[4].data(), w[4].data() + w[4].size(), step.finger);
            if (ec != std::errc() || p != w[4].data() + w[4].size())
                return fail(Quote(w[4]) + " is not a finger number");
            if (!coordinates(5)) return badCoordinates(5);
            step.kind = what == "down" ? Kind::TouchDown : what == "move" ? Kind::TouchMove : Kind::TouchUp;
        } else if (v2 && action == "focus") {
            if (w.size() != 4 || Lower(w[3]) != "lost") return fail("expected 'frame N focus lost'");
            step.kind = Kind::FocusLost;
        } else if (v2 && action == "app") {
            static const std::pair<const char*, Kind> kApp[] = {{"shown", Kind::AppShown},
                                                                {"hidden", Kind::AppHidden},
                                                                {"focused", Kind::AppFocused},
                                                                {"unfocused", Kind::AppUnfocused}};
            std::string what = w.size() == 4 ? Lower(w[3]) : "";
            auto it = std::find_if(std::begin(kApp), std::end(kApp), [&](auto& a) { return what == a.first; });
            if (it == std::end(kApp)) return fail("expected 'frame N app shown|hidden|focused|unfocused'");
            step.kind = it->second;
        } else {
            return fail("unknown action " + Quote(w[2]) + "; " + kUsage);
        }
        // A hand-written script drives the pointer directly, one event a frame; a recorded session
        // holds the calls the driver received, which it sorts out itself.
        if (!v2 && (step.kind == Kind::Press || step.kind == Kind::Move || step.kind == Kind::Release)) {
            if (step.frame == lastPointerFrame)
                return fail("frame " + std::to_string(step.frame) + " already has a pointer event (line " +
                            std::to_string(lastPointerLine) + "); the input applies one per frame");
            if (step.kind == Kind::Press && held)
                return fail("press while the pointer is already down; release it first");
            if (step.kind == Kind::Release && !held) return fail("release while the pointer is up; press first");
            if (step.kind == Kind::Press) held = true;
            if (step.kind == Kind::Release) held = false;
            lastPointerFrame = step.frame;
            lastPointerLine = lineNo;
        }
        lastFrame = step.frame;
        script.steps_.push_back(step);
        if (last) break;
    }
    return script;
}

void InputScript::Apply(long long frame, InputDriver& driver, const std::function<void(const Step&)>& app) const {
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
                if (app) app(*it);
                break;
        }
    }
}

float InputScript::FrameTime(long long frame, float fallback) const {
    auto it = std::upper_bound(frameTimes_.begin(), frameTimes_.end(), frame,
                               [](long long f, const std::pair<long long, float>& t) { return f < t.first; });
    return it == frameTimes_.begin() ? fallback : std::prev(it)->second;
}

namespace {

const char* KeyName(Key key) {
    static const char* kNames[] = {"left", "right", "up", "down", "a", "d", "w", "s", "escape", "p"};
    static_assert(std::size(kNames) == kKeyCount);
    return kNames[static_cast<int>(key)];
}

// Shortest text that reads back as the same float.
std::string Number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

}  // namespace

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
