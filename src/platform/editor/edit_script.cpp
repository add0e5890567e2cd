#include "platform/editor/edit_script.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/editor/content_editor.h"

// The command line of the editor, shared by scripts and the inspector's panel: words split by
// spaces, a word in double quotes as a JSON string, and a value as the JSON rest of the line.
// Nothing a line holds may crash the parse: every refusal names what was expected.

namespace fs = std::filesystem;
using nlohmann::json;

namespace Quillway::Platform {

namespace edit_line {

constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr size_t kMaxLineBytes = 1u << 16;
constexpr int kMaxValueDepth = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next word off `s`; a quoted word is read as a JSON string.
bool NextWord(std::string_view& s, std::string& word, std::string& error) {
    s = Trim(s);
    word.clear();
    if (s.empty()) return false;
    if (s.front() != '"') {
        size_t end = 0;
        while (end < s.size() && !IsSpace(s[end])) ++end;
        word = s.substr(0, end);
        s.remove_prefix(end);
        return true;
    }
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            json parsed = json::parse(s.substr(0, i + 1), nullptr, false);
            if (!parsed.is_string()) break;
            word = parsed.get<std::string>();
            s.remove_prefix(i + 1);
            return true;
        }
    }
    error = "a quoted name without its closing quote (or with a bad escape)";
    return false;
}

// The rest of the line as one JSON value, nested at most kMaxValueDepth deep.
bool Value(std::string_view s, json& value, std::string& error) {
    s = Trim(s);
    if (s.empty()) {
        error = "a value is missing (JSON: 3, 2.5, true, \"text\", [0, 1, 0], {\"ref\": 12})";
        return false;
    }
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((c == '[' || c == '{') && ++depth > kMaxValueDepth) {
            error = "the value nests deeper than " + std::to_string(kMaxValueDepth);
            return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    value = json::parse(s, nullptr, false);
    if (value.is_discarded()) {
        error = "'" + std::string(s.substr(0, 80)) + "' is no JSON value";
        return false;
    }
    return true;
}

bool Number(std::string_view& s, const char* what, double& out, std::string& error) {
    std::string word;
    if (!NextWord(s, word, error)) {
        if (error.empty()) error = std::string("a number is missing: ") + what;
        return false;
    }
    json n = json::parse(word, nullptr, false);
    if (!n.is_number() || !std::isfinite(n.get<double>())) {
        error = "'" + word.substr(0, 80) + "' is no number (" + what + ")";
        return false;
    }
    out = n.get<double>();
    return true;
}

// Whether `s` is UTF-8 text: names and keys from a command are written into JSON.
bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

bool NoMore(std::string_view s, const std::string& usage, std::string& error) {
    if (Trim(s).empty()) return true;
    error = "unexpected '" + std::string(Trim(s).substr(0, 80)) + "'; usage: " + usage;
    return false;
}

}  // namespace edit_line

bool ContentEditor::Run(std::string_view line, std::string& result) {
    using namespace edit_line;
    std::string verb, word;
    result.clear();
    if (!IsUtf8(line)) {
        result = "the command is not UTF-8 text";
        return false;
    }
    if (!NextWord(line, verb, result)) {
        if (result.empty()) result = "an empty command";
        return false;
    }
    if (verb == "open" || verb == "select" || verb == "add") {
        const std::string usage = verb == "open"     ? "open SCENE | open templates/PATH | open FOLDER/ASSET"
                                  : verb == "select" ? "select ID | select NAME/PATH"
                                                     : "add templates/PATH [NAME]";
        if (!NextWord(line, word, result)) {
            if (result.empty()) result = "usage: " + usage;
            return false;
        }
        if (verb == "add") {
            std::string name;
            if (!Trim(line).empty() && !NextWord(line, name, result)) return false;
            return NoMore(line, usage, result) && Add(word, name, result);
        }
        if (!NoMore(line, usage, result)) return false;
        return verb == "open" ? Open(word, result) : Select(word, result);
    }
    if (verb == "move") {
        double x = 0, y = 0, z = 0;
        return Number(line, "move X Y Z", x, result) && Number(line, "move X Y Z", y, result) &&
               Number(line, "move X Y Z", z, result) && NoMore(line, "move X Y Z", result) && Move(x, y, z, result);
    }
    if (verb == "turn") {
        double degrees = 0;
        return Number(line, "turn DEGREES", degrees, result) && NoMore(line, "turn DEGREES", result) &&
               Turn(degrees, result);
    }
    if (verb == "set") {
        const std::string usage = "set KEY VALUE | set TYPE FIELD VALUE";
        std::string first, field;
        if (!NextWord(line, first, result)) {
            if (result.empty()) result = "usage: " + usage;
            return false;
        }
        const bool plain = CurrentFile().starts_with("scenes/") || CurrentFile().starts_with("templates/")
                               ? (first == "name" || first == "layer" || first == "active" || first == "position" ||
                                  first == "rotation" || first == "scale")
                               : true;
        if (!plain && !NextWord(line, field, result)) {
            if (result.empty()) result = "usage: " + usage + " (the field of " + first + " is missing)";
            return false;
        }
        json value;
        if (!Value(line, value, result)) return false;
        return plain ? SetField("", first, value, result) : SetField(first, field, value, result);
    }
    if (verb == "duplicate" || verb == "delete" || verb == "undo" || verb == "redo" || verb == "save") {
        if (!NoMore(line, verb, result)) return false;
        if (verb == "duplicate") return Duplicate(result);
        if (verb == "delete") return Delete(result);
        if (verb == "undo") return Undo(result);
        if (verb == "redo") return Redo(result);
        return Save(true, result);
    }
    result = "unknown command '" + verb.substr(0, 80) +
             "' (open, select, move, turn, set, add, duplicate, delete, undo, redo, save)";
    return false;
}

int RunEditScript(const fs::path& contentRoot, std::string_view scene, const fs::path& script, std::FILE* out,
                  std::FILE* err) {
    using namespace edit_line;
    std::error_code ec;
    const std::string name = script.string();
    if (!fs::is_regular_file(script, ec)) {
        std::fprintf(err, "quillway: the edit script %s is %s\n", name.c_str(),
                     fs::exists(script, ec) ? "no regular file" : "missing");
        return 2;
    }
    if (fs::file_size(script, ec) > kMaxScriptBytes || ec) {
        std::fprintf(err, "quillway: the edit script %s is over %zu bytes or unreadable\n", name.c_str(),
                     kMaxScriptBytes);
        return 2;
    }
    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(err, "quillway: cannot read the edit script %s\n", name.c_str());
        return 2;
    }
    ContentEditor editor(contentRoot);
    std::string result;
    if (!editor.Open(scene, result)) {
        std::fprintf(err, "quillway: %s\n", result.c_str());
        return 1;
    }
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        std::string_view command = Trim(line);
        if (command.empty() || command.front() == '#') continue;
        bool ok = false;
        if (line.size() > kMaxLineBytes)
            result = "the line is over " + std::to_string(kMaxLineBytes) + " bytes";
        else if (command.find('\0') != std::string_view::npos)
            result = "the line holds a NUL byte";
        else
            ok = editor.Run(command, result);
        if (!ok) {
            std::fprintf(err, "quillway: %s:%d: %s\n", name.c_str(), number, result.c_str());
            return 1;
        }
        std::fprintf(out, "%d: %s\n", number, result.c_str());
    }
    if (editor.HasUnsavedEdits()) {
        if (!editor.Save(false, result)) {
            std::fprintf(err, "quillway: %s\n", result.c_str());
            return 1;
        }
        std::fprintf(out, "%s\n", result.c_str());
    }
    return 0;
}

}  // namespace Quillway::Platform
