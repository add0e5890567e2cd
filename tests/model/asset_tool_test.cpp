/*
 * Runs the built asset_tool as a child process over temporary content folders and checks its exit
 * codes, its printed text and the files it leaves behind. AssetTool turns a folder and an argument
 * string into a shell command, drains its output through a pipe and returns both results in a
 * ToolRun, which the tests then inspect. The first test goes one step further and opens the
 * written files through an engine in this process, so that engine has to start after the tool has
 * finished writing.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/car/car_config_data_so.h"
#include "platform/content/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"
#include "support/platform_limits.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    // Stays -1 when the pipe cannot be opened, so a tool that never ran cannot pass for one that
    // exited with 0.
    int code = -1;
    std::string out;
};

// Runs the built asset_tool (next to this test, in apps/) over a content folder.
ToolRun AssetTool(const fs::path& content, const std::string& args) {
    // On Linux this link names the running test binary, so the tool is found whatever the working
    // directory is.
    fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "apps" / "asset_tool";
    // The shell splits the command, so both paths are quoted here, while args goes in as it is and
    // callers quote their own words. Error output is merged into the pipe, which lets tests search
    // one string for messages of either stream.
    std::string command = "'" + tool.string() + "' --content-dir '" + content.string() + "' " + args + " 2>&1";
    ToolRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    // Read until fread returns 0, before pclose: pclose waits for the child, and a child blocked
    // on a full pipe would not finish.
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. WEXITSTATUS extracts the code, and a
    // child that did not exit normally counts as -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every creation entry writes an asset that loads back without a problem and holds exactly the
// constructor's values.
TEST(AssetTool, NewAssetsLoadBackWithTheirClassDefaults) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    Testing::TempContent content;
    const auto& entries = TypeRegistry::Get().Entries();
    ASSERT_FALSE(entries.empty());
    ToolRun list = AssetTool(content.Root(), "list");
    EXPECT_EQ(list.code, 0) << list.out;
    for (const CreationEntry& e : entries) {
        SCOPED_TRACE(e.menu);
        EXPECT_NE(list.out.find(e.menu), std::string::npos);
        EXPECT_NE(list.out.find(e.defaultName), std::string::npos);
        ToolRun made = AssetTool(content.Root(), "new '" + e.menu + "'");
        EXPECT_EQ(made.code, 0) << made.out;
    }

    Testing::TestEngine t(content.Root());
    LogCapture log;
    for (const CreationEntry& e : entries) {
        SCOPED_TRACE(e.menu);
        // The asset is named after defaultName inside the entry's folder: "Config/CarData" gives
        // the folder "Config/", and an entry without a slash gives the content root.
        auto slash = e.menu.rfind('/');
        std::string folder = slash == std::string::npos ? "" : e.menu.substr(0, slash + 1);
        std::vector<LoadError> errors;
        Asset* loaded = t.engine().Content().LoadAsset(folder + e.defaultName, errors);
        for (auto& err : errors) ADD_FAILURE() << err.ToString();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ClassName(), e.typeName);
        const TypeInfo* info = TypeRegistry::Get().Find(e.typeName);
        ASSERT_NE(info, nullptr);
        auto fresh = info->createAsset();
        // Comparing the written records covers the described fields without needing an equality
        // operator on each asset class.
        EXPECT_EQ(WriteRecord(*info, info->fromBase(loaded)), WriteRecord(*info, info->fromBase(fresh.get())));
    }
    std::vector<LoadError> errors;
    auto* car = dynamic_cast<Model::Car::CarConfigDataSO*>(t.engine().Content().LoadAsset("Config/CarData", errors));
    ASSERT_NE(car, nullptr);
    // The loop above compares two results of the same constructor, so a changed default would go
    // unnoticed there; these literal values pin it.
    EXPECT_EQ(car->Data().health, 15);
    EXPECT_EQ(car->Data().damageLayers, (std::vector<int>{13, 11}));
}

TEST(AssetTool, NewNeverOverwritesAndStaysInsideTheContentFolder) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    Testing::TempContent content;
    ASSERT_EQ(AssetTool(content.Root(), "new Config/CarData").code, 0);
    fs::path file = content.Root() / "Config/CarData.json";
    // Replaces the tool's output with a different text, so that a second write would show in the
    // comparison below.
    content.Write("Config/CarData.json", "{\"class\": \"Quillway.Model.Car.CarConfigDataSO\"}");
    ToolRun again = AssetTool(content.Root(), "new Config/CarData");
    EXPECT_NE(again.code, 0);
    EXPECT_NE(again.out.find("already exists"), std::string::npos) << again.out;
    EXPECT_EQ(ReadFile(file), "{\"class\": \"Quillway.Model.Car.CarConfigDataSO\"}");

    fs::path outside = content.Root().parent_path() / (content.Root().filename().string() + "-outside.json");
    const std::string refused[] = {
        "'" + outside.string() + "'", "'" + (content.Root() / ".." / outside.filename()).string() + "'",
        "'" + (content.Root() / "Config/Car.txt").string() + "'", "'" + (content.Root() / "Config").string() + "/'"};
    // The four paths are an absolute one outside the folder, one that climbs out through "..", one
    // with another extension, and one ending in a slash that names no file.
    for (auto& path : refused) {
        ToolRun r = AssetTool(content.Root(), "new Config/CarData " + path);
        EXPECT_NE(r.code, 0) << path;
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(content.Root() / "Config/.json"));
    EXPECT_FALSE(fs::exists(content.Root() / "Config/Car.txt"));

    // A path without an extension is accepted and gets ".json" added.
    ToolRun named = AssetTool(content.Root(), "new Config/CarData '" + (content.Root() / "Config/Fast").string() + "'");
    EXPECT_EQ(named.code, 0) << named.out;
    EXPECT_TRUE(fs::exists(content.Root() / "Config/Fast.json"));

    ToolRun unknown = AssetTool(content.Root(), "new Config/NoSuchThing");
    EXPECT_NE(unknown.code, 0);
    EXPECT_NE(unknown.out.find("asset_tool list"), std::string::npos) << unknown.out;
}

TEST(AssetTool, ValidatePrintsEveryProblemAndFailsOnAny) {
    QW_SKIP_WITHOUT_CHILD_PROCESSES();
    Testing::TempContent content;
    for (const CreationEntry& e : TypeRegistry::Get().Entries()) {
        if (!e.menu.starts_with("Config/")) continue;
        ASSERT_EQ(AssetTool(content.Root(), "new '" + e.menu + "'").code, 0);
    }
    ToolRun clean = AssetTool(content.Root(), "validate");
    EXPECT_EQ(clean.code, 0) << clean.out;

    // Two bad fields in one file, a duplicate class and a missing class together show that
    // validation goes on past the first problem.
    content.Write(
        "Config/CarData.json",
        R"({"class": "Quillway.Model.Car.CarConfigDataSO", "fields": {"_data": {"speedMax": "fast", "healt": 3}}})");
    content.Write("Config/SecondPath.json", R"({"class": "Quillway.Model.Path.PathConfigDataSO"})");
    fs::remove(content.Root() / "Config/TutorialConfigData.json");
    ToolRun broken = AssetTool(content.Root(), "validate");
    EXPECT_EQ(broken.code, 1);
    for (const char* expected : {"Config/CarData.json: /fields/_data/speedMax: expected a number",
                                 "Config/CarData.json: /fields/_data/healt: unknown field",
                                 "2 assets of class Quillway.Model.Path.PathConfigDataSO",
                                 "no asset of class Quillway.Model.Tutorial.TutorialConfigDataSO"})
        EXPECT_NE(broken.out.find(expected), std::string::npos) << expected << "\n" << broken.out;
}

}  // namespace
