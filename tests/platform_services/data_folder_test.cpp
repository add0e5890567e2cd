/*
 * Checks how the data folder's path is chosen and how the folder is made on disk. Resolve takes
 * its variables through a function, so the tests hand it a lookup over a map in place of the
 * process environment. Ensure runs on real folders inside a temporary one, and stat reads back the
 * permissions it left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/services/data_folder.h"
#include "temp_folder.h"

using namespace Quillway::Platform;
using Quillway::Testing::TempFolder;

namespace {

// The lambda keeps its own copy of the map, so it stays valid after this call returns. A missing
// name gives nullopt but a name set to "" gives an empty string, a difference the case about empty
// values depends on.
DataFolder::Environment FakeEnvironment(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

TEST(DataFolder, ResolutionOrder) {
    struct Case {
        const char* what;
        std::string flag;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const std::map<std::string, std::string> all = {
        {"QUILLWAY_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
    // Flag and variable paths are used as they are, while the XDG and home ones get a folder name
    // appended. In the last row "." goes, "a/.." cancels out and the trailing slash stays.
    const std::vector<Case> cases = {
        {"flag beats everything", "/flag/dir", all, "/flag/dir"},
        {"variable beats XDG", "", all, "/env/dir"},
        {"XDG beats home", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/quillway"},
        {"home last", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/quillway"},
        {"empty values count as unset",
         "",
         {{"QUILLWAY_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/p/.local/share/quillway"},
        {"relative XDG is ignored",
         "",
         {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/quillway"},
        {"paths are normalised", "/flag/./a/../dir/", {}, "/flag/dir/"},
    };
    for (auto& c : cases) EXPECT_EQ(DataFolder::Resolve(c.flag, FakeEnvironment(c.env)), c.expected) << c.what;

    // Relative flag and variable values are taken from the working folder.
    const auto cwd = std::filesystem::current_path();
    EXPECT_EQ(DataFolder::Resolve("rel/data", FakeEnvironment({})), cwd / "rel/data");
    EXPECT_EQ(DataFolder::Resolve("", FakeEnvironment({{"QUILLWAY_DATA_DIR", "d"}})), cwd / "d");
}

TEST(DataFolder, EnsureMakesPrivateFoldersAndRefusesFiles) {
    TempFolder dir;
    const auto target = dir / "a/b/quillway";
    ASSERT_TRUE(DataFolder::Ensure(target));
    // Every folder made on the way must be private, not just the last one. The 0777 mask drops the
    // file type bits that st_mode also carries.
    for (auto p : {dir / "a", dir / "a/b", target}) {
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    EXPECT_TRUE(DataFolder::Ensure(target));  // already there

    // An existing folder keeps its own permissions.
    std::filesystem::create_directory(dir / "open");
    // Set explicitly because the process umask may narrow the mode given at creation.
    chmod((dir / "open").c_str(), 0755);
    ASSERT_TRUE(DataFolder::Ensure(dir / "open"));
    struct stat st {};
    stat((dir / "open").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    TempFolder::Write(dir / "file", "x");
    std::string error;
    // The parent is a plain file, so no folder can be made below it.
    EXPECT_FALSE(DataFolder::Ensure(dir / "file/sub", &error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    EXPECT_FALSE(DataFolder::Ensure({}, &error));
}
