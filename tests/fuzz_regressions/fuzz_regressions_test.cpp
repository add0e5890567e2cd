#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "platform/content/content_database.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace fs = std::filesystem;
using namespace Quillway;

namespace {

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
    const char* name;
    Entry entry;
};

const Target kTargets[] = {
    {"scene", &Fuzz::SceneInput},
    {"asset", &Fuzz::AssetInput},
    {"sound", &Fuzz::SoundInput},
    {"settings", &Fuzz::SettingsInput},
    {"input_script", &Fuzz::InputScriptInput},
    {"edit_script", &Fuzz::EditScriptInput},
};

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() != "README.md") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void Replay(const Target& t, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(file.string());
    // An abort inside fails the whole executable, naming the file through the trace above.
    EXPECT_EQ(t.entry(bytes.data(), bytes.size()), 0);
}

}  // namespace

// Every input that once crashed a loader (fuzz/regressions/<target>/) loads without harm, and so
// does every seed of the corpora: the fuzz targets' invariants hold in every build, not only
// under the fuzzer.
TEST(FuzzRegressions, CrashingInputsAndSeedsLoadWithoutHarm) {
    Platform::LogCapture quiet;
    const fs::path root = fs::path(QW_SOURCE_DIR) / "fuzz";
    size_t replayed = 0;
    for (const Target& t : kTargets) {
        for (const char* set : {"regressions", "corpus"})
            for (auto& f : FilesIn(root / set / t.name)) {
                Replay(t, f);
                ++replayed;
            }
    }
    EXPECT_GT(replayed, 0u) << "no fuzz inputs under " << root;
}

// A number the JSON parser cannot hold (1e999, an exponent of 222222222) is a malformed file
// with an error naming it, not an exception out of the loader.
TEST(FuzzRegressions, NumberBeyondRangeIsAMalformedFile) {
    Platform::LogCapture quiet;
    const fs::path dir = fs::temp_directory_path() / ("qw-fuzz-range-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Config");
    fs::create_directories(dir / "scenes");
    fs::copy_file(fs::path(QW_SOURCE_DIR) / "fuzz/regressions/asset/number_beyond_64_bits.json",
                  dir / "Config/Big.json", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "scenes/Big.json") << "{\"objects\": [], \"comment\": 1e999}";
    Platform::ContentDatabase db(dir);
    std::vector<Platform::LoadError> errors;
    EXPECT_EQ(db.LoadAsset("Config/Big", errors), nullptr);
    EXPECT_EQ(db.LoadScene("Big", errors), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].ToString().rfind("Config/Big.json: /: malformed JSON", 0), 0u) << errors[0].ToString();
    EXPECT_EQ(errors[1].ToString().rfind("scenes/Big.json: /: malformed JSON", 0), 0u) << errors[1].ToString();
    fs::remove_all(dir);
}
