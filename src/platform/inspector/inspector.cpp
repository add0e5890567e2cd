#include "platform/inspector/inspector.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/content/content_database.h"
#include "platform/core/behaviour.h"
#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/state_hash.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/inspector/editor_panel.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/window/window.h"

namespace Quillway::Platform {

namespace {

constexpr int kSubscription = 1;
constexpr float kPanelWidth = 540;
constexpr float kPanelHeight = 0.62f;  // of the screen's
constexpr int kProfileFrames = 120;
constexpr float kStepSeconds = 1.0f / 60;
constexpr float kClickSlop = 6;  // screen pixels a click may move and still pick

// Seconds on a clock that never runs backwards and takes no notice of the game's pause factor, so
// the panel keeps responding while the game is frozen.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// typeid on a reference to a polymorphic object gives its most derived type, so a component is
// looked up as what it really is. The result is null for an unregistered type, and callers check
// for that.
const TypeInfo* InfoOf(const Behaviour& b) { return TypeRegistry::Get().Find(typeid(b)); }

// True for arrays of one to four numbers, the ones a row of drag boxes can edit: [1, 2, 3] passes,
// [] and [1, "a"] don't. The limit of 4 must match the float buffer in DrawSelected.
bool IsNumbers(const nlohmann::json& j) {
    if (!j.is_array() || j.empty() || j.size() > 4) return false;
    return std::all_of(j.begin(), j.end(), [](const nlohmann::json& v) { return v.is_number(); });
}

}  // namespace

Inspector::Inspector(Engine& engine) : engine_(engine), editor_(std::make_unique<EditorPanel>(engine)) {
    if (Window* window = engine_.FindService<Window>()) window->SdlEvents.Subscribe(this, &Inspector::OnSdlEvent);
}

// Closing comes first so that neither the renderer nor the window keeps a lambda holding this
// object. The GL backend is shut down while its context is current and before that context is
// destroyed, and only if it started.
Inspector::~Inspector() {
    SetOpen(false);
    if (Window* window = engine_.FindService<Window>()) window->SdlEvents.Unsubscribe(this, &Inspector::OnSdlEvent);
    if (context_) {
        ImGui::SetCurrentContext(context_);
        if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context_);
    }
}

void Inspector::SetOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    Renderer* renderer = engine_.FindService<Renderer>();
    Window* window = engine_.FindService<Window>();
    if (open) {
        if (renderer) {
            renderer->DrawOverPicture.Subscribe(this, kSubscription, [this] { Draw(); });
            renderer->DrawDebugLines.Subscribe(this, kSubscription, [this](DebugLines& lines) { DrawGizmos(lines); });
        }
        if (window) window->SetCapture([this](const SDL_Event& e) { return Captures(e); });
        profileWasOn_ = FrameProfile::Enabled();
        if (!profileWasOn_) FrameProfile::Enable(true);
        SDL_StartTextInput();
        lastDraw_ = -1;
        // Where the mouse is before it first moves.
        if (window && window->SdlWindow() && (SDL_GetWindowFlags(window->SdlWindow()) & SDL_WINDOW_MOUSE_FOCUS)) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Vec2 s = window->WindowToScreen(static_cast<float>(x), static_cast<float>(y));
            mouseX_ = s.x;
            mouseY_ = static_cast<float>(engine_.ScreenHeight()) - s.y;
            mouseIn_ = true;
        }
    } else {
        if (renderer) {
            renderer->DrawOverPicture.Unsubscribe(this, kSubscription);
            renderer->DrawDebugLines.Unsubscribe(this, kSubscription);
        }
        if (window) window->SetCapture(nullptr);
        if (!profileWasOn_) FrameProfile::Enable(false);
        SDL_StopTextInput();
    }
}

void Inspector::Select(SceneObject* object) { selected_ = object; }

SceneObject* Inspector::PickAt(Vec2 screenPixels) {
    Scene* scene = engine_.ActiveScene();
    Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    if (!camera) return nullptr;
    Ray ray = camera->ScreenPointToRay(screenPixels);
    Select(Physics::Pick(*scene, ray.origin, ray.direction));
    return selected_.Get();
}

// Pausing saves the current pause factor and resuming puts it back. The early return matters:
// pausing twice would save the 0 set by the first call, and resuming would then leave the game
// frozen.
void Inspector::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // Drops a pending step, so that resuming in the middle of one isn't undone by the freeze at
    // the top of Draw.
    stepFrame_ = -1;
    if (paused) {
        factorBeforePause_ = Time::PauseFactor();
        Time::SetPauseFactor(0);
    } else {
        Time::SetPauseFactor(factorBeforePause_);
    }
}

void Inspector::StepOneFrame() {
    if (!paused_) SetPaused(true);
    Time::SetPauseFactor(1);
    Time::RunNextFrameAs(kStepSeconds);
    stepFrame_ = Time::FrameCount();
}

void Inspector::EndFrame(Engine&) {
    // A step's frame has run: freeze again.
    if (stepFrame_ >= 0 && Time::FrameCount() > stepFrame_) {
        Time::SetPauseFactor(0);
        stepFrame_ = -1;
    }
}

void Inspector::RestartLevel() { engine_.RequestRestartIntoPlay(); }

void Inspector::OnSceneLoaded(Engine&, Scene& scene) {
    RememberAuthored(scene);
    assetChoicesRead_ = false;
    assetChoices_.clear();
    templateChoices_.clear();
    // A new scene is not paused by the panel (its own pause panel starts unpaused too), and a
    // reload or the panel's restart goes straight into play (Engine::SceneStartsInPlay).
    SetPaused(false);
}

std::string Inspector::SetField(Behaviour& component, const std::string& field, const nlohmann::json& value,
                                const std::unordered_map<long long, SceneObject*>* ids) {
    const TypeInfo* info = InfoOf(component);
    const FieldInfo* f = info ? info->Field(field) : nullptr;
    if (!f) return "no field '" + field + "'";
    std::vector<LoadError> errors;
    std::unordered_map<long long, SceneObject*> known = ids ? *ids : std::unordered_map<long long, SceneObject*>{};
    std::vector<std::function<void()>> deferred;
    LoadContext ctx;
    ctx.db = Engine::HasCurrent() ? &Engine::Current().Content() : nullptr;
    ctx.file = "inspector";
    ctx.errors = &errors;
    ctx.scene = &component.Object().GetScene();
    ctx.ids = &known;
    ctx.deferred = &deferred;
    void* self = info->fromBase(&component);
    // A reference writes as null: what it had is put back by its target instead.
    const FieldReference* r = f->reference && f->reference->assign ? f->reference.get() : nullptr;
    const std::vector<FieldTarget> targetsBefore = r ? r->targets(self) : std::vector<FieldTarget>{};
    nlohmann::json before = f->write(self);
    f->read(self, value, ctx, "/" + field);
    for (auto& fn : deferred) fn();
    if (!errors.empty()) {
        if (r) {
            r->assign(self, targetsBefore.empty() ? FieldTarget{} : targetsBefore.front());
        } else {
            std::vector<LoadError> ignored;
            ctx.errors = &ignored;
            f->read(self, before, ctx, "/" + field);
        }
        return errors.front().message;
    }
    return {};
}

bool Inspector::Captures(const SDL_Event& e) const {
    if (!context_) return false;
    const ImGuiIO& io = ImGui::GetIO();
    // Releases always reach the game: a press it saw must end there too.
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse || editor_->WantsPictureMouse();
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void Inspector::OnSdlEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
        SetOpen(!open_);
        return;
    }
    if (!open_ || !context_) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    Window* window = engine_.FindService<Window>();
    auto at = [&](int x, int y) {
        if (!window) return;
        // The picture's pixels with the origin at the top left, as the interface counts them.
        Vec2 s = window->WindowToScreen(static_cast<float>(x), static_cast<float>(y));
        mouseX_ = s.x;
        mouseY_ = static_cast<float>(engine_.ScreenHeight()) - s.y;
        mouseIn_ = true;
    };
    switch (e.type) {
        case SDL_MOUSEMOTION: at(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            at(e.button.x, e.button.y);
            if (button < 0) break;
            mouseHeld_[button] = e.type == SDL_MOUSEBUTTONDOWN;
            if (mouseHeld_[button]) mousePressed_[button] = true;
            // A click on the picture (not on the panel, not a drag) picks what it shows.
            const Vec2 screen{mouseX_, static_cast<float>(engine_.ScreenHeight()) - mouseY_};
            if (button == 0 && e.type == SDL_MOUSEBUTTONDOWN) {
                leftPressAt_ = screen;
                leftPressOnPicture_ = !io.WantCaptureMouse;
            } else if (button == 0 && leftPressOnPicture_ && !io.WantCaptureMouse &&
                       (screen - leftPressAt_).Length() <= kClickSlop) {
                leftPressOnPicture_ = false;
                PickAt(screen);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseIn_ = false;
            break;
        case SDL_MOUSEWHEEL: io.MouseWheel += static_cast<float>(e.wheel.y); break;
        case SDL_TEXTINPUT: io.AddInputCharactersUTF8(e.text.text); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = e.key.keysym.scancode;
            if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[key] = e.type == SDL_KEYDOWN;
            SDL_Keymod mod = SDL_GetModState();
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            break;
        }
        default: break;
    }
}

// Creates the context and the GL backend on the first draw. If the backend fails, the context is
// kept, so later calls return false without trying again or logging the error each frame.
bool Inspector::EnsureContext() {
    if (context_) {
        ImGui::SetCurrentContext(context_);
        return backendReady_;
    }
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    io.FontGlobalScale = 1.0f;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    const std::pair<ImGuiKey, int> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
        {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
        {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
    };
    // Tells ImGui which KeysDown slot holds each key it needs for navigation, text editing and the
    // clipboard shortcuts.
    for (auto& [imgui, sdl] : keys) io.KeyMap[imgui] = sdl;
    backendReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!backendReady_) Log::Error("inspector: the GL backend of the interface did not start");
    return backendReady_;
}

void Inspector::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(engine_.ScreenWidth()), static_cast<float>(engine_.ScreenHeight())};
    const double now = Now();
    io.DeltaTime = lastDraw_ < 0 ? 1.0f / 60 : std::max(1e-4f, static_cast<float>(now - lastDraw_));
    lastDraw_ = now;
    io.MousePos = mouseIn_ ? ImVec2{mouseX_, mouseY_} : ImVec2{-FLT_MAX, -FLT_MAX};
    for (int i = 0; i < 3; ++i) {
        io.MouseDown[i] = mouseHeld_[i] || mousePressed_[i];
        mousePressed_[i] = false;
    }
}

void Inspector::Draw() {
    if (!EnsureContext()) return;
    FeedInput();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_Once);
    ImGui::SetNextWindowSize({kPanelWidth, static_cast<float>(engine_.ScreenHeight()) * kPanelHeight}, ImGuiCond_Once);
    if (ImGui::Begin("Inspector (F1)")) {
        if (ImGui::Button(paused_ ? "Resume" : "Pause")) SetPaused(!paused_);
        ImGui::SameLine();
        if (ImGui::Button("Step")) StepOneFrame();
        ImGui::SameLine();
        if (ImGui::Button("Restart level")) RestartLevel();
        ImGui::SameLine();
        ImGui::Text("frame %lld  t %.2f s  x%.2g", Time::FrameCount(), Time::GameTime(), Time::EffectiveTimeScale());
        DrawProfile();
        Scene* scene = engine_.ActiveScene();
        if (scene) {
            if (ImGui::CollapsingHeader("Characters")) DrawCharacters(*scene);
            if (ImGui::CollapsingHeader("Gizmos")) DrawGizmoPanel();
            if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) DrawScenePanel(*scene);
            if (SceneObject* selected = selected_.Get()) DrawSelected(*selected);
        }
    }
    ImGui::End();
    editor_->Draw(selected_.Get(), kPanelWidth, kPanelHeight);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Plots whole-frame times and a histogram of average time per phase. Samples are divided by 1000
// to give milliseconds. With 120 kept, whole[0] is Recent(119) and whole[119] is Recent(0), the
// one named in the label.
void Inspector::DrawProfile() {
    const int kept = std::min(FrameProfile::Frames(), kProfileFrames);
    if (kept == 0) return;
    float whole[kProfileFrames] = {};
    for (int i = 0; i < kept; ++i)
        whole[i] = static_cast<float>(FrameProfile::Recent(kept - 1 - i, FramePhase::Count) / 1000.0);
    char label[48];
    std::snprintf(label, sizeof label, "frame %.2f ms", whole[kept - 1]);
    ImGui::PlotLines("##frame", whole, kept, 0, label, 0, 20, {kPanelWidth * 0.5f, 40});
    float phases[FrameProfile::kPhaseCount] = {};
    for (int p = 0; p < FrameProfile::kPhaseCount; ++p) {
        for (int i = 0; i < kept; ++i)
            phases[p] += static_cast<float>(FrameProfile::Recent(i, static_cast<FramePhase>(p)));
        // Sum to average and to milliseconds in one step: 120 samples of 500 add up to 60000, and
        // 60000 / 120000 gives 0.5 ms.
        phases[p] /= static_cast<float>(kept) * 1000.0f;
    }
    ImGui::SameLine();
    ImGui::PlotHistogram("##phases", phases, FrameProfile::kPhaseCount, 0, "phases (ms)", 0, FLT_MAX,
                         {kPanelWidth * 0.45f, 40});
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        for (int p = 0; p < FrameProfile::kPhaseCount; ++p)
            ImGui::Text("%-20s %6.3f ms", FrameProfile::PhaseName(static_cast<FramePhase>(p)), phases[p]);
        ImGui::EndTooltip();
    }
}

// Joins the state summaries of an object's components with "; " and lists the object if the result
// contains "state ". Summaries "state 2" and "hp 5" would show as "state 2; hp 5".
void Inspector::DrawCharacters(Scene& scene) {
    for (auto& object : scene.Objects()) {
        if (object->IsDestroyed()) continue;
        std::string line;
        for (auto& c : object->Components())
            if (auto* hashed = dynamic_cast<const IHashedState*>(c.get())) {
                std::string summary = hashed->StateSummary();
                if (!summary.empty()) line += (line.empty() ? "" : "; ") + summary;
            }
        if (line.find("state ") == std::string::npos) continue;  // characters: those with an AI
        // ImGui hides what follows "##" but uses it in the id, so the address keeps rows with
        // equal names apart.
        if (ImGui::Selectable(
                (object->Name() + "##" + std::to_string(reinterpret_cast<uintptr_t>(object.get()))).c_str(),
                selected_ == object.get()))
            Select(object.get());
        ImGui::SameLine(140);
        ImGui::TextUnformatted(line.c_str());
    }
}

void Inspector::DrawSelected(SceneObject& object) {
    ImGui::Separator();
    bool active = object.ActiveSelf();
    if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
    if (ImGui::IsItemDeactivatedAfterEdit()) editor_->TransformEdited(object, "active");
    ImGui::SameLine();
    ImGui::Text("%s", object.Name().c_str());
    Transform& t = object.GetTransform();
    Vec3 p = t.LocalPosition(), e = t.LocalEulerAngles(), s = t.LocalScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::IsItemDeactivatedAfterEdit()) editor_->TransformEdited(object, "position");
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::IsItemDeactivatedAfterEdit()) editor_->TransformEdited(object, "rotation");
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    if (ImGui::IsItemDeactivatedAfterEdit()) editor_->TransformEdited(object, "scale");
    for (auto& component : object.Components()) {
        Behaviour& b = *component;
        const TypeInfo* info = InfoOf(b);
        std::string title = info ? info->name : std::string("(unregistered)");
        ImGui::PushID(&b);
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = b.Enabled();
            if (ImGui::Checkbox("enabled", &enabled)) b.SetEnabled(enabled);
            if (auto* hashed = dynamic_cast<const IHashedState*>(&b); hashed && !hashed->StateSummary().empty())
                ImGui::TextWrapped("%s", hashed->StateSummary().c_str());
            if (info) {
                const void* self = info->fromBase(&b);
                for (const FieldInfo& f : info->fields) {
                    if (f.reference) {
                        DrawReference(b, f, title);
                        continue;
                    }
                    nlohmann::json value = f.write(self);
                    nlohmann::json edited;
                    const char* name = f.name.c_str();
                    if (value.is_boolean()) {
                        bool v = value.get<bool>();
                        if (ImGui::Checkbox(name, &v)) edited = v;
                    } else if (value.is_number_integer()) {
                        int v = value.get<int>();
                        if (ImGui::DragInt(name, &v)) edited = v;
                    } else if (value.is_number()) {
                        float v = value.get<float>();
                        if (ImGui::DragFloat(name, &v, 0.01f)) edited = v;
                    } else if (IsNumbers(value)) {
                        float v[4] = {};
                        for (size_t i = 0; i < value.size(); ++i) v[i] = value[i].get<float>();
                        if (ImGui::DragScalarN(name, ImGuiDataType_Float, v, static_cast<int>(value.size()), 0.01f)) {
                            edited = nlohmann::json::array();
                            for (size_t i = 0; i < value.size(); ++i) edited.push_back(v[i]);
                        }
                    } else if (value.is_string()) {
                        char buf[256];
                        std::snprintf(buf, sizeof buf, "%s", value.get<std::string>().c_str());
                        if (ImGui::InputText(name, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) edited = buf;
                    } else {
                        std::string text = value.dump();
                        if (text.size() > 60) {
                            text.resize(57);
                            text += "...";
                        }
                        ImGui::TextDisabled("%s: %s", name, text.c_str());
                    }
                    if (!edited.is_null())
                        if (std::string why = editor_->SetField(b, title, f.name, edited); !why.empty())
                            Log::Warning("inspector: " + title + "." + f.name + ": " + why);
                }
            }
        }
        ImGui::PopID();
    }
}

}  // namespace Quillway::Platform
