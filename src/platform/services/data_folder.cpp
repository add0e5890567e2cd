/*
 * Decides which folder holds the player's data and creates it when needed. Resolve only computes a
 * path from the flag, the environment and the home folder, and touches nothing on disk; Ensure
 * does the creating. The environment comes in as a function, so a caller can supply its own
 * variables instead of the process's.
 */
#include "platform/services/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Quillway::Platform {

namespace {

std::optional<std::string> NonEmpty(const DataFolder::Environment& env, const char* name) {
    auto v = env(name);
    // An empty variable becomes nullopt, which lets Resolve move on to its next rule.
    if (v && v->empty()) return std::nullopt;
    return v;
}

std::optional<std::string> PasswdHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry, so `found` must be tested as well.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return std::nullopt;
    // Copied because pw_dir points into the local buffer.
    return std::string(found->pw_dir);
}

}  // namespace

// Keeps unset and empty apart; NonEmpty is where the two are merged.
std::optional<std::string> DataFolder::ProcessEnvironment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::filesystem::path DataFolder::Resolve(const std::string& flagValue, const Environment& env) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto absolute = [&](const fs::path& p) {
        fs::path a = fs::absolute(p, ec);
        // If the working directory cannot be determined, the path is used as given. Normalising
        // removes dots: "../data" from /srv/game/bin becomes /srv/game/data.
        return (ec ? p : a).lexically_normal();
    };
    if (!flagValue.empty()) return absolute(flagValue);
    if (auto dir = NonEmpty(env, "QUILLWAY_DATA_DIR")) return absolute(*dir);
    if (auto xdg = NonEmpty(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return (fs::path(*xdg) / "quillway").lexically_normal();
    auto home = NonEmpty(env, "HOME");
    // The user database is asked only when HOME is unset or empty; a relative HOME gives the empty
    // result below instead.
    if (!home) home = PasswdHome();
    if (!home || !fs::path(*home).is_absolute()) return {};
    return (fs::path(*home) / ".local/share/quillway").lexically_normal();
}

bool DataFolder::Ensure(const std::filesystem::path& folder, std::string* error) {
    namespace fs = std::filesystem;
    if (folder.empty()) {
        if (error) *error = "no data folder given";
        return false;
    }
    // Made one level at a time so that every folder created here gets 0700, whatever the umask.
    fs::path partial;
    // For "/a/b" the parts are "/", "a" and "b", so `partial` grows through "/", "/a" and "/a/b".
    for (const auto& part : folder) {
        partial /= part;
        struct stat st {};
        // stat follows links, so a link to a folder is accepted as a folder.
        if (::stat(partial.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                if (error) *error = partial.string() + " exists and is not a folder";
                return false;
            }
            continue;
        }
        // When stat failed for another reason than absence, mkdir fails too and supplies the
        // message. EEXIST is let through because another process may have made the folder since
        // the stat.
        if (::mkdir(partial.c_str(), 0700) == 0) {
            ::chmod(partial.c_str(), 0700);
        } else if (errno != EEXIST) {
            if (error) *error = "cannot create " + partial.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace Quillway::Platform
