#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/content_database.h"
#include "platform/core/scene.h"
#include "platform/core/type_slot.h"

namespace Quillway::Platform {

class Engine;

// A process-wide engine system (window, input driver, renderer, settings store, analytics).
// Created on first use through Engine::Service<T>() and owned by the engine.
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void BeginFrame(Engine&) {}      // phase 2, before widgets see input
    virtual void Render(Engine&, Scene&) {}  // phase 9
    virtual void EndFrame(Engine&) {}        // after phase 10
    virtual void OnSceneLoaded(Engine&, Scene&) {}
    virtual void OnSceneUnloading(Engine&, Scene&) {}
    // A content reload took these files (relative to the content folder; removed ones too): the
    // engine's content is the new one already, the restarted scene not yet loaded.
    virtual void OnContentReloaded(Engine&, const std::vector<std::string>&) {}
    // A content reload of these files is about to be refused: true takes it back, to be asked
    // for again (a file still being saved), and nothing is shown.
    virtual bool RetryRefusedReload(const std::vector<std::string>&) { return false; }
};

// How far in from each edge of the screen, in screen pixels, the parts a phone's notch, rounded
// corners and gesture bar hide end.
struct ScreenInsets {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct EngineConfig {
    std::filesystem::path contentRoot;
    std::filesystem::path dataDir;
    bool headless = true;
    int screenWidth = 540;  // the levels are authored for a 9:16 portrait screen
    int screenHeight = 960;
    float physicsStep = 0.02f;
    int maxPhysicsStepsPerFrame = 8;
    unsigned long long seed = 1;
};

// Runs the game: owns the content database, the loaded scene and the engine services, and runs
// the frame in the fixed order below (see RunFrame). One engine is current at a time.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const EngineConfig& Config() const { return config_; }
    ContentDatabase& Content() { return *content_; }
    Scene* ActiveScene() { return scene_.get(); }
    int ScreenWidth() const { return config_.screenWidth; }
    int ScreenHeight() const { return config_.screenHeight; }
    void SetScreenSize(int w, int h);
    // The interface lays out inside these (the window sets them; none headless).
    const ScreenInsets& SafeInsets() const { return safeInsets_; }
    void SetSafeInsets(const ScreenInsets& insets) { safeInsets_ = insets; }

    // Scene loading by name; the load happens at the start of the next frame. False (with the
    // reason logged) when the name is not a scene file in content/scenes.
    bool RequestSceneLoad(const std::string& name);
    // The first of several scenes that loads, tried in order at the start of the next frame; each
    // refusal is logged. `loaded` learns which one it was. When none loads, LastLoadError holds
    // every refusal. False when a name is not a scene file name.
    bool RequestSceneLoad(std::vector<std::string> candidates, std::function<void(size_t index)> loaded);
    // Loads at once; the errors say why a scene was refused.
    bool LoadSceneNow(const std::string& name, std::vector<LoadError>* errors = nullptr);
    // Adopts a scene built in code (tests); it starts at once.
    Scene& AdoptScene(std::unique_ptr<Scene> scene);
    // Restarts the active scene at the start of the next frame straight into play: a tool's restart
    // (the inspector's), where the player's own restart is a plain RequestSceneLoad.
    void RequestRestartIntoPlay();
    // Whether the active scene was entered by a content reload or RequestRestartIntoPlay: the
    // level flow then skips its title menu and starts the level at once.
    bool SceneStartsInPlay() const { return startsInPlay_; }
    // Set when the last requested scene was refused; the message names file and field.
    const std::string& LastLoadError() const { return lastLoadError_; }
    int ScenesLoaded() const { return scenesLoaded_; }

    // Live reload (--watch, ContentWatcher). Reads the content folder afresh and restarts the
    // active scene from its start with it; the services, and so the store, stay. The files that
    // changed (relative to the content folder) are loaded first: when one of them or the scene is
    // refused, the running scene and the content it was read from stay and the reasons are shown
    // (ShownError) and logged. The request runs at the start of the next frame, like a scene load.
    void RequestContentReload(std::vector<std::string> changedFiles);
    bool ReloadContentNow(const std::vector<std::string>& changedFiles);
    // A problem that the screen shows over the game until it is cleared (the error overlay);
    // empty when there is none.
    const std::string& ShownError() const { return shownError_; }
    void ShowError(std::string text) { shownError_ = std::move(text); }

    // One frame of the given real duration.
    void RunFrame(float realDelta);

    template <class T>
    T& Service() {
        const std::size_t slot = TypeSlot<TypeFamily::Service, T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T&>(*bySlot_[slot]);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        services_.emplace(typeid(T), std::move(s));
        if (bySlot_.size() <= slot) bySlot_.resize(slot + 1);
        bySlot_[slot] = &ref;
        serviceOrder_.push_back(&ref);
        serviceSlots_.push_back(slot);
        return ref;
    }
    template <class T>
    T* FindService() {
        const std::size_t slot = TypeSlot<TypeFamily::Service, T>();
        return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
    }

private:
    void SwitchScene(std::unique_ptr<Scene> next);
    // By index: a service may make another on the way (a window event asking for the app's
    // lifecycle), which then takes its turn in the same pass.
    template <class F>
    void EachService(F&& f) {
        for (size_t i = 0; i < serviceOrder_.size(); ++i) f(*serviceOrder_[i]);
    }

    EngineConfig config_;
    ScreenInsets safeInsets_;
    std::unique_ptr<ContentDatabase> content_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::string> pendingLoad_;
    std::function<void(size_t)> pendingLoaded_;
    bool pendingIntoPlay_ = false;
    bool startsInPlay_ = false;
    std::string lastLoadError_;
    std::vector<std::string> pendingReload_;
    bool reloadRequested_ = false;
    std::string shownError_;
    std::string shownRefusal_;  // the refusals of the last scene load, while they are shown
    bool showingReloadError_ = false;
    int scenesLoaded_ = 0;
    float physicsAccumulator_ = 0;
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    std::vector<EngineService*> serviceOrder_;
    std::vector<std::size_t> serviceSlots_;  // each service's TypeSlot, in serviceOrder_'s order
    std::vector<EngineService*> bySlot_;     // by TypeSlot; null for a type not made (or gone)
    Engine* previous_ = nullptr;
};

}  // namespace Quillway::Platform
