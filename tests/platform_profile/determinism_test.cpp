#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/auto_player.h"
#include "flow/level_loader.h"
#include "platform/content/content_database.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/settings_store.h"
#include "state_hash.h"
#include "support/shipped_levels.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

struct PlayedLevel {
    std::vector<uint64_t> hashes;  // after every frame
    std::vector<std::string> texts;
    std::optional<Autoplay::LevelResult> result;
};

// One level autoplayed from a fresh store, as `quillway --headless --autoplay` plays it.
PlayedLevel Play(int number, bool keepTexts) {
    LogCapture quiet;
    Testing::TestEngine t;
    auto& store = t.engine().Service<SettingsStore>();
    store.SetInt("NumLevel", number);
    store.SetInt("NumScene", number);
    PlayedLevel run;
    if (!t.engine().LoadSceneNow("Boot")) return run;
    Autoplay::AutoPlayer player(t.engine());
    for (int frame = 0; frame < 60 * 300 && !run.result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        run.result = player.TakeResult();
        const Scene* scene = t.engine().ActiveScene();
        run.hashes.push_back(scene ? Testing::StateHash(*scene) : 0);
        if (keepTexts) run.texts.push_back(scene ? Testing::StateText(*scene) : "");
    }
    return run;
}

class Determinism : public ::testing::TestWithParam<std::string> {};

}  // namespace

// The same level from the same fresh store plays the same game: every body at the same pose and
// every character at the same health after every frame, and the same outcome.
TEST_P(Determinism, LevelAutoplayedTwiceMatchesFrameForFrame) {
    const auto levels = Testing::ShippedLevels();
    const int number = static_cast<int>(std::find(levels.begin(), levels.end(), GetParam()) - levels.begin()) + 1;
    PlayedLevel first = Play(number, false);
    ASSERT_TRUE(first.result) << GetParam() << " did not end";
    EXPECT_EQ(first.result->scene, GetParam());
    PlayedLevel second = Play(number, false);
    ASSERT_TRUE(second.result);
    EXPECT_EQ(second.result->outcome, first.result->outcome);
    EXPECT_EQ(second.result->frames, first.result->frames);
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i) {
        if (first.hashes[i] == second.hashes[i]) continue;
        // Show what differs: play both again, keeping the readable state.
        PlayedLevel a = Play(number, true), b = Play(number, true);
        ADD_FAILURE() << GetParam() << ": the runs part at frame " << i << "\nfirst:\n"
                      << (i < a.texts.size() ? a.texts[i] : "") << "second:\n"
                      << (i < b.texts.size() ? b.texts[i] : "");
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, Determinism, ::testing::ValuesIn(Testing::ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
