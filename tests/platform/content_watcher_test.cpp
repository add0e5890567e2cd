#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/content_watcher.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
namespace fs = std::filesystem;
using Files = std::vector<std::string>;

namespace {

// A save as an editor without atomic saves makes it: the file emptied, then written piece by
// piece, with the watcher looking after each step (what it returned, one entry a step).
std::vector<Files> SaveInPieces(ContentWatcher& watcher, const fs::path& file, const std::vector<std::string>& pieces,
                                std::chrono::milliseconds pause = {}) {
    std::vector<Files> seen;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    for (const std::string& piece : pieces) {
        EXPECT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        std::this_thread::sleep_for(pause);
        seen.push_back(watcher.Poll());
    }
    ::close(fd);
    return seen;
}

}  // namespace

// A file caught half-written is not handed on: the look after the last piece hands it on once,
// whole, however many saves come; one that keeps changing waits past the settle time.
TEST(ContentWatcher, AHalfWrittenSaveIsHandedOnOnceItIsWhole) {
    Testing::TempContent content;
    content.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Box"}]})");
    Testing::TestEngine t(content.Root());
    ContentWatcher& watcher = t.engine().Service<ContentWatcher>();
    const fs::path file = content.Root() / "templates/box.json";
    const Files box{"templates/box.json"};
    for (int save = 0; save < 50; ++save) {
        // A longer name each time, so that every save differs from the last in size too.
        const std::string name(static_cast<size_t>(save + 1), 'b');
        auto seen = SaveInPieces(watcher, file, {R"({"objects": [{"id": 1, )", R"("name": ")" + name, R"("}]})"});
        ASSERT_EQ(seen, (std::vector<Files>{{}, {}, box})) << "save " << save;
    }
    // Slower than the settle time between pieces, but changing at each look: still held.
    const auto slow = ContentWatcher::kSettle * 2 / 3;
    auto seen = SaveInPieces(watcher, file, {R"({"objects": [)", R"({"id": 1}, )", R"({"id": 2}]})"}, slow);
    EXPECT_EQ(seen, (std::vector<Files>{{}, {}, box}));
}

// A save that stays broken is handed on after the settle time, once, so that the engine shows
// why it is refused; files that are not JSON and removed files are handed on at once.
TEST(ContentWatcher, ABrokenSaveIsHandedOnAfterTheSettleTime) {
    Testing::TempContent content;
    content.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Box"}]})");
    content.Write("textures/wood.png", "png");
    Testing::TestEngine t(content.Root());
    ContentWatcher& watcher = t.engine().Service<ContentWatcher>();
    content.Write("templates/box.json", R"({"objects": [{"id": 1, "name": )");
    content.Write("textures/wood.png", "a longer png");
    EXPECT_EQ(watcher.Poll(), Files{"textures/wood.png"});
    std::this_thread::sleep_for(ContentWatcher::kSettle + std::chrono::milliseconds(50));
    EXPECT_EQ(watcher.Poll(), Files{"templates/box.json"});
    EXPECT_EQ(watcher.Poll(), Files{});
    fs::remove(content.Root() / "templates/box.json");
    EXPECT_EQ(watcher.Poll(), Files{"templates/box.json"});
}

// Among thousands of files a look finds exactly the ones saved, added and removed, and the
// next look waits at least as many times the look's own time as the watcher allows.
TEST(ContentWatcher, AFolderOfThousandsOfFilesIsLookedAtInProportionToItsSize) {
    Testing::TempContent content;
    for (int d = 0; d < 20; ++d)
        for (int f = 0; f < 100; ++f)
            content.Write("notes/" + std::to_string(d) + "/" + std::to_string(f) + ".txt", "x");
    Testing::TestEngine t(content.Root());
    ContentWatcher& watcher = t.engine().Service<ContentWatcher>();
    EXPECT_EQ(watcher.Poll(), Files{});
    content.Write("notes/7/42.txt", "xy");
    content.Write("notes/19/new.txt", "x");
    fs::remove(content.Root() / "notes/0/0.txt");
    EXPECT_EQ(watcher.Poll(), (Files{"notes/0/0.txt", "notes/19/new.txt", "notes/7/42.txt"}));
    EXPECT_EQ(watcher.Poll(), Files{});
    EXPECT_GE(watcher.Interval(), ContentWatcher::kPollInterval);
    EXPECT_GE(watcher.Interval(), watcher.LastScan() * ContentWatcher::kScanShare);
}

// At the end of frames a look takes a slice of the folder a frame: a folder of thousands of
// files is looked at across several frames, and what changed restarts the scene after the last.
TEST(ContentWatcher, FramesLookAtALargeFolderInSlices) {
    Testing::TempContent content;
    content.Write("scenes/Level1.json", R"({"objects": [{"id": 1, "name": "Ground"}]})");
    const int files = 4 * static_cast<int>(ContentWatcher::kSliceFiles);
    for (int f = 0; f < files; ++f)
        content.Write("notes/" + std::to_string(f % 20) + "/" + std::to_string(f) + ".txt", "x");
    Testing::TestEngine t(content.Root());
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    ContentWatcher& watcher = t.engine().Service<ContentWatcher>();
    const int loads = t.engine().ScenesLoaded();
    content.Write("notes/7/7.txt", "saved");
    std::this_thread::sleep_for(watcher.Interval() + std::chrono::milliseconds(20));
    // Five slices (the notes and the scene), then the reload at the start of the next frame.
    t.Frames(4);
    EXPECT_EQ(t.engine().ScenesLoaded(), loads) << "the whole folder was looked at in one frame";
    t.Frames(2);
    EXPECT_EQ(t.engine().ScenesLoaded(), loads + 1);
}

// A save that begins between the look that found the last one whole and the reload that reads it
// is not refused: the reload waits for the save to end, then restarts the scene with it.
TEST(ContentWatcher, ASaveBegunBeforeTheReloadReadsIsWaitedFor) {
    Testing::TempContent content;
    const std::string box = R"({"objects": [{"id": 1, "name": "Box"}]})";
    content.Write("templates/box.json", box);
    content.Write("scenes/Level1.json", R"({"objects": [{"id": 1, "template": "templates/box"}]})");
    Testing::TestEngine t(content.Root());
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    ContentWatcher& watcher = t.engine().Service<ContentWatcher>();
    const int loads = t.engine().ScenesLoaded();
    const fs::path file = content.Root() / "templates/box.json";
    content.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Crate"}]})");
    ASSERT_EQ(watcher.Poll(), Files{"templates/box.json"});
    // The next save's first piece, before the frame that reloads.
    auto seen = SaveInPieces(watcher, file, {R"({"objects": [{"id": 1, )"});
    EXPECT_EQ(seen, std::vector<Files>{{}});
    t.Frame();
    EXPECT_EQ(t.engine().ScenesLoaded(), loads);
    EXPECT_TRUE(t.engine().ShownError().empty()) << t.engine().ShownError();
    content.Write("templates/box.json", R"({"objects": [{"id": 1, "name": "Barrel"}]})");
    EXPECT_EQ(watcher.Poll(), Files{"templates/box.json"});
    t.Frame();
    EXPECT_EQ(t.engine().ScenesLoaded(), loads + 1);
    EXPECT_NE(t.scene().FindObject("Barrel"), nullptr);
    EXPECT_TRUE(t.engine().ShownError().empty()) << t.engine().ShownError();
}
