#include "platform/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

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

bool ParseFrame(std::string_view w, long long& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && out >= 0;
}

bool ParseCoordinate(std::string_view w, float& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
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
    bool held = false;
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
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = std::string(sourceName) + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        Step step;
        step.line = lineNo;
        // Every keyword is matched without regard to case, the first one as the others.
        if (Lower(w[0]) != "frame" || w.size() < 3) return fail(std::string(kUsage) + ", got " + Quote(line));
        if (!ParseFrame(w[1], step.frame)) return fail(Quote(w[1]) + " is not a frame number (a whole number from 0)");
        if (step.frame < lastFrame)
            return fail("frame " + std::to_string(step.frame) + " comes after frame " + std::to_string(lastFrame) +
                        "; list the events in frame order");
        std::string action = Lower(w[2]);
        if (action == "press" || action == "move") {
            if (w.size() != 5)
                return fail("'" + action + "' takes two coordinates in pixels: 'frame N " + action + " X Y'");
            if (!ParseCoordinate(w[3], step.position.x) || !ParseCoordinate(w[4], step.position.y))
                return fail("coordinates " + Quote(std::string(w[3]) + " " + std::string(w[4])) +
                            " are not two finite numbers");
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
        } else {
            return fail("unknown action " + Quote(w[2]) + "; " + kUsage);
        }
        if (step.kind == Kind::Press || step.kind == Kind::Move || step.kind == Kind::Release) {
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
        if (end == text.size()) break;
    }
    return script;
}

void InputScript::Apply(long long frame, InputDriver& driver) const {
    auto it =
        std::lower_bound(steps_.begin(), steps_.end(), frame, [](const Step& s, long long f) { return s.frame < f; });
    for (; it != steps_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
            case Kind::Press: driver.Press(it->position); break;
            case Kind::Move: driver.MoveTo(it->position); break;
            case Kind::Release: driver.Release(); break;
            case Kind::KeyDown: driver.HandleKey(it->key, true); break;
            case Kind::KeyUp: driver.HandleKey(it->key, false); break;
        }
    }
}

}  // namespace Quillway::Platform
