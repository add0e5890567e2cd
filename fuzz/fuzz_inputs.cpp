#include "fuzz_inputs.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_recipe.h"
#include "platform/content/content_database.h"
#include "platform/core/scene.h"
#include "platform/editor/content_editor.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/input/input_script.h"
#include "platform/nav/nav_mesh_build_job.h"
#include "platform/services/settings_store.h"

namespace fs = std::filesystem;
using namespace Quillway::Platform;

namespace Quillway::Fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

void WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A scratch folder for this process, removed at exit; content/ holds a copy of the real content
// folders (a copy, not links: the loader refuses entries that lead out of the content folder).
class Scratch {
public:
    Scratch() {
        root_ = fs::temp_directory_path() / ("qw-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "content/scenes");
        fs::create_directories(root_ / "content/fuzz");
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "settings");
        for (auto& e : fs::directory_iterator(RealContent()))
            if (e.is_directory() && e.path().filename() != "scenes")
                fs::copy(e.path(), root_ / "content" / e.path().filename(), fs::copy_options::recursive);
        engine_ = NewEngine();
    }
    std::unique_ptr<Engine> NewEngine() const {
        EngineConfig config;
        config.contentRoot = root_ / "content";
        config.dataDir = root_ / "data";
        return std::make_unique<Engine>(config);
    }
    ~Scratch() {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }
    fs::path Content() const { return root_ / "content"; }
    Engine& GetEngine() { return *engine_; }

private:
    fs::path root_;
    std::unique_ptr<Engine> engine_;
};

Scratch& Shared() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

fs::path RealContent() {
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    return fs::path(QW_SOURCE_DIR) / "content";
}

int SceneInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    // An input may carry templates of its own beside its objects, written as content/fuzz/<name>.json
    // and named "fuzz/<name>": {"templates": {"a": {"objects": [...]}}, "objects": [...]}.
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    const bool ownTemplates = doc.is_object() && doc.contains("templates") && doc["templates"].is_object();
    std::vector<fs::path> written;
    if (ownTemplates) {
        for (auto& [name, text] : doc["templates"].items()) {
            bool plain = !name.empty() && name.size() <= 32 && written.size() < 16;
            for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
            if (!plain) continue;
            written.push_back(s.Content() / "fuzz" / (name + ".json"));
            std::ofstream(written.back(), std::ios::binary | std::ios::trunc) << text.dump();
        }
        doc.erase("templates");
        std::string scene = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        WriteFile(s.Content() / "scenes/Fuzz.json", reinterpret_cast<const uint8_t*>(scene.data()), scene.size());
    } else {
        WriteFile(s.Content() / "scenes/Fuzz.json", data, size);
    }
    // The shared engine keeps the shipped templates between inputs (scenes are never cached); one
    // with templates of its own gets a fresh engine, whose database has not seen them.
    std::unique_ptr<Engine> own = ownTemplates ? s.NewEngine() : nullptr;
    Engine& engine = own ? *own : s.GetEngine();
    std::vector<LoadError> errors;
    bool loaded = engine.LoadSceneNow("Fuzz", &errors);
    Check(loaded == errors.empty(), "a scene was refused without an error, or loaded with one");
    for (auto& e : errors) Check(!e.ToString().empty(), "an empty load error");
    // A scene that loads also starts and runs: what it built must hold up in the frame loop.
    if (loaded)
        for (int i = 0; i < 3; ++i) engine.RunFrame(1.0f / 60.0f);
    own.reset();
    // Navigation builds run on workers that outlive their scene; none may still run when the
    // fuzzer ends the process after an input.
    for (int i = 0; i < 10000 && NavMeshBuildJob::RunningWorkers() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::error_code ec;
    for (auto& f : written) fs::remove(f, ec);
    return 0;
}

int AssetInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    const bool png = size >= 4 && std::equal(kPng, kPng + 4, data);
    const std::string path = png ? "fuzz/Fuzz.png" : "fuzz/Fuzz.json";
    WriteFile(s.Content() / path, data, size);
    // A fresh database per input: assets are cached by path.
    ContentDatabase db(s.Content());
    std::vector<LoadError> errors;
    Asset* asset = db.LoadAsset(path, errors);
    Check(asset != nullptr || !errors.empty(), "an asset was refused without an error");
    // Loading again returns the cached asset and the same errors.
    std::vector<LoadError> again;
    Check(db.LoadAsset(path, again) == asset, "the second load returned another asset");
    Check(again.size() == errors.size(), "the second load reported other errors");
    return 0;
}

int SoundInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    WriteFile(s.Content() / "fuzz/Sound.json", data, size);
    ContentDatabase db(s.Content());
    std::vector<LoadError> errors;
    auto* sound = dynamic_cast<SoundAsset*>(db.LoadAsset("fuzz/Sound.json", errors));
    if (!sound) return 0;
    auto prefix = sound->RenderPrefix(kSoundPrefixSamples);
    Check(errors.empty() == !prefix.empty(), "a recipe was refused without an error, or rendered with one");
    Check(errors.empty() == (sound->RenderSeconds() > 0), "a rendered recipe costs nothing, or a refused one does");
    Check(prefix.size() <= kSoundPrefixSamples, "a prefix longer than asked for");
    for (float v : prefix) Check(std::isfinite(v), "a sample that is not a finite number");
    return 0;
}

int SettingsInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    const fs::path dir = s.Root() / "settings";
    const fs::path file = dir / SettingsStore::kFileName;
    WriteFile(file, data, size);
    {
        SettingsStore store(file);
        if (store.DamagedBackup().empty()) {
            // What was read is written back unchanged: a reload sees the same keys and values.
            store.SetInt("FuzzWriteBack", store.GetInt("FuzzWriteBack") + 1);
            SettingsStore reread(file);
            Check(reread.Values() == store.Values(), "a store read back differs from the one written");
            Check(reread.DamagedBackup().empty(), "a store the game wrote reads as damaged");
        } else {
            // Only its sound keys are kept (a bad value costs that key); the next write is sound.
            Check(fs::exists(store.DamagedBackup()), "a damaged store was not kept aside");
            store.Save();
            SettingsStore reread(file);
            Check(reread.Values() == store.Values(), "a store rewritten after damage reads back otherwise");
        }
    }
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    return 0;
}

int InputScriptInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    std::string error;
    auto script = InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
    Check(script.has_value() != !error.empty(), "a parse result and its error disagree");
    if (!script) return 0;
    long long previous = -1;
    for (auto& step : script->Steps()) {
        Check(step.frame >= previous, "steps out of frame order");
        previous = step.frame;
    }
    // Feed the steps through the driver of a scene-less engine, frame by frame (a bounded number).
    Engine& engine = s.GetEngine();
    InputDriver& driver = engine.Service<InputDriver>();
    driver.ClearPending();
    int frames = 0;
    long long applied = -1;
    for (auto& step : script->Steps()) {
        if (step.frame == applied) continue;
        if (++frames > 200) break;
        applied = step.frame;
        script->Apply(step.frame, driver);
        engine.RunFrame(1.0f / 60.0f);
    }
    driver.ClearPending();
    return 0;
}

int EditScriptInput(const uint8_t* data, size_t size) {
    Scratch& s = Shared();
    const fs::path file = s.Content() / "scenes/EditFuzz.json";
    static const std::string level = [] {
        std::ifstream in(RealContent() / "scenes/Level1.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    WriteFile(file, reinterpret_cast<const uint8_t*>(level.data()), level.size());
    ContentEditor editor(s.Content());
    std::string result;
    Check(editor.Open("EditFuzz", result), "the level copy does not open");
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int line = 0; line < kEditScriptLines && !text.empty(); ++line) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view command = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // A save would change the scratch content under the inputs after this one (a backslash
        // may spell the word in a quoted verb).
        if (command.find("save") != std::string_view::npos || command.find('\\') != std::string_view::npos) continue;
        const std::string before = editor.CurrentText();
        const bool ok = editor.Run(command, result);
        Check(!result.empty(), "a command said nothing");
        Check(ok || editor.CurrentText() == before, "a refused command changed the text");
        Check(!nlohmann::json::parse(editor.CurrentText(), nullptr, false).is_discarded(),
              "an edit left text that is no JSON");
    }
    fs::remove(file);
    return 0;
}

}  // namespace Quillway::Fuzz
