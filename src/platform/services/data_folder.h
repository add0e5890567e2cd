#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Quillway::Platform {

// Where the player's data (settings store, analytics file) lives, in order of precedence:
// the --data-dir flag, then $QUILLWAY_DATA_DIR, then $XDG_DATA_HOME/quillway, then
// ~/.local/share/quillway. Empty values count as unset; a relative XDG_DATA_HOME is ignored,
// as the XDG rules ask.
class DataFolder {
public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // An absolute path, or empty when no rule applies (no flag, no variables, no home folder).
    static std::filesystem::path Resolve(const std::string& flagValue, const Environment& env = ProcessEnvironment);
    // Creates the folder and any missing parents with permissions 0700 (existing folders keep
    // theirs). False, with the reason in `error`, when it cannot be made or is not a folder.
    static bool Ensure(const std::filesystem::path& folder, std::string* error = nullptr);
    static std::optional<std::string> ProcessEnvironment(const char* name);
};

}  // namespace Quillway::Platform
