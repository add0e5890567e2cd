#include "platform/content/content_database.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/content/folder_file.h"

// The content folder itself: safe paths, JSON files read with their errors located, folder
// listings and where the folder is. Assets, templates and scenes are read in files of their own.

namespace fs = std::filesystem;
using nlohmann::json;

namespace Quillway::Platform {

// The article is part of the text so that it reads well after "got " in a message. Signed and
// unsigned integers are one kind to a reader, while 1.0 is a float and gives "a number".
std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_float: return "a number";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        default: return "an unexpected value";
    }
}

ContentDatabase::ContentDatabase(fs::path root) : root_(std::move(root)) {}
ContentDatabase::~ContentDatabase() = default;

// Looks at the text alone and never touches the disk. Only whole segments count, so "a..b/c"
// passes while "a/../c" does not. A NUL is refused because C file functions would end the path
// there and open something other than what was checked.
bool ContentDatabase::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: in "a/" the second round starts
    // at 2, equal to the size, finds an empty part and refuses it. An empty part also rules out
    // "a//b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

bool ContentDatabase::HasFile(std::string_view relativeFile) const {
    fs::path resolved;
    std::string why;
    return IsSafeRelativePath(relativeFile) &&
           FolderFile::Check(root_, fs::path(relativeFile), resolved, why) == FolderFile::Status::Ok;
}

// With neither dots nor slashes allowed, the name cannot lead out of the scenes folder when
// LoadScene puts it into a path. The cast matters because std::isalnum is undefined for negative
// char values, which UTF-8 bytes can be.
bool ContentDatabase::IsValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ')) return false;
    return true;
}

namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The parser's message without its "[json.exception...]" id.
std::string WithoutExceptionId(std::string what) {
    if (what.starts_with("[json.exception.")) {
        // For "[json.exception.out_of_range.406] number overflow ..." the cut ends after "] ",
        // leaving "number overflow ...". Without that closing mark the text stays whole.
        auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return what;
}

// Where a number token the parser could not hold first appears as a value (outside strings).
std::optional<size_t> FindNumberToken(const std::string& text, const std::string& token) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash skips the character after it, so an escaped quote does not end the string
        // and digits behind it still count as string content.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (text.compare(i, token.size(), token) == 0)
            return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<json> ContentDatabase::ReadJson(const std::string& relativeFile, std::vector<LoadError>& errors) const {
    std::string text, why;
    auto overlay = overlays_.find(relativeFile);
    switch (overlay != overlays_.end() ? (text = overlay->second, FolderFile::Status::Ok)
                                       : FolderFile::Read(root_, relativeFile, kMaxFileBytes, text, why)) {
        case FolderFile::Status::Missing:
            errors.push_back({relativeFile, "", "file not found in " + root_.string()});
            return std::nullopt;
        case FolderFile::Status::Refused: errors.push_back({relativeFile, "", why}); return std::nullopt;
        case FolderFile::Status::Unreadable:
            errors.push_back({relativeFile, "", why + "; refused"});
            return std::nullopt;
        case FolderFile::Status::Ok: break;
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("syntax error");
        errors.push_back({relativeFile, "",
                          "malformed JSON at " + LineAndColumn(text, e.byte) + ": " +
                              (pos != std::string::npos ? what.substr(pos) : WithoutExceptionId(what))});
        return std::nullopt;
    } catch (const json::exception& e) {
        // Not a syntax error but a value the parser cannot hold (a number beyond a double).
        std::string what = WithoutExceptionId(e.what());
        std::string where;
        auto quote = what.find('\'');
        if (quote != std::string::npos && what.back() == '\'') {
            std::string token = what.substr(quote + 1, what.size() - quote - 2);
            if (auto at = FindNumberToken(text, token)) where = " at " + LineAndColumn(text, *at);
        }
        errors.push_back({relativeFile, "", "malformed JSON" + where + ": " + what});
        return std::nullopt;
    }
}

// A folder that is missing or cannot be read gives an empty list, not an error. The names are
// sorted because directory order is unspecified.
std::vector<std::string> ContentDatabase::SceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root_ / "scenes", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ContentDatabase::TemplatePaths() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_ / "templates", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            out.push_back(it->path().lexically_relative(root_).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the folder itself, not its subfolders, in sorted order so that results and messages are
// the same on each run. A refused or missing folder gives an empty list without an error, and
// assets with field errors are still part of the result.
std::vector<Asset*> ContentDatabase::LoadFolder(std::string_view folder, std::vector<LoadError>& errors) {
    std::vector<Asset*> out;
    if (!IsSafeRelativePath(folder)) return out;
    std::vector<std::string> files;
    std::error_code ec;
    // Every entry named *.json counts, so that one that is not a readable file is reported.
    for (fs::directory_iterator it(root_ / folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path().stem().string());
    std::sort(files.begin(), files.end());
    for (auto& f : files)
        if (Asset* a = LoadAsset(std::string(folder) + "/" + f, errors)) out.push_back(a);
    return out;
}

// Keeps the first of equal errors and the order of the rest, and leaves entries before `from`
// alone, neither comparing nor moving them. For A B A C from 0, the second A is skipped, C moves
// from slot 3 to slot 2, and the list is cut to 3.
void RemoveRepeatedErrors(std::vector<LoadError>& errors, size_t from) {
    std::unordered_set<std::string> seen;
    size_t out = from;
    for (size_t i = from; i < errors.size(); ++i)
        if (seen.insert(errors[i].ToString()).second) {
            // Nothing has been dropped yet while both indices agree, and moving an entry onto
            // itself could empty its strings.
            if (out != i) errors[out] = std::move(errors[i]);
            ++out;
        }
    errors.resize(out);
}

// Tries the environment variable, then the folders above the executable, then the source tree
// known at build time. A variable that is set but empty counts as unset, and its value is returned
// without checking that the folder exists.
fs::path FindContentRoot(const char* argv0) {
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    // On Linux this link names the running executable whatever the working directory is. If it
    // cannot be read, argv0 is used, made absolute from the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // For /a/build/bin/app this tries /a/build/bin, /a/build and /a, but not the root directory.
    // Asking for "scenes" inside "content" passes over unrelated folders of that name. An empty
    // executable path skips the loop.
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "content" / "scenes", ec)) return p / "content";
    return fs::path(QW_SOURCE_DIR) / "content";
}

}  // namespace Quillway::Platform
