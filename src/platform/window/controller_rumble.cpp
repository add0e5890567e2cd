#include "platform/window/controller_rumble.h"

#include <algorithm>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/core/log.h"
#include "platform/window/window.h"

namespace Quillway::Platform {

// Owns the open controller handles and, when available is true, one reference on SDL's controller
// subsystem.
struct ControllerRumble::State {
    bool available = false;
    std::vector<SDL_GameController*> controllers;

    void Refresh() {
        if (!available) return;
        // Brings SDL's view of the devices up to date before the attached checks below.
        SDL_GameControllerUpdate();
        // The predicate also closes the handle, so a detached controller is released as it leaves
        // the list.
        std::erase_if(controllers, [](SDL_GameController* c) {
            if (SDL_GameControllerGetAttached(c)) return false;
            SDL_GameControllerClose(c);
            return true;
        });
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
            if (!SDL_IsGameController(i)) continue;
            // Device indices can shift as controllers come and go, so open ones are recognised by
            // instance ID. Opening one twice would make it rumble twice and need two closes.
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            bool open = std::any_of(controllers.begin(), controllers.end(), [id](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
            });
            if (open) continue;
            if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
                controllers.push_back(c);
                const char* name = SDL_GameControllerName(c);
                Log::Info(std::string("Game controller connected: ") + (name ? name : "(unnamed)") +
                          (SDL_GameControllerHasRumble(c) ? " (rumble)" : " (no rumble)"));
            }
        }
    }

    bool Play(const HapticPulse& pulse) {
        // Maps 0..1 to SDL's 16-bit range, rounding to nearest: 0.5 gives 32768, and 1.5 is
        // clamped to 65535.
        auto strength = [](float f) { return static_cast<Uint16>(std::clamp(f, 0.0f, 1.0f) * 65535.0f + 0.5f); };
        bool played = false;
        // A negative duration becomes 0, since the unsigned cast would turn it into a very long
        // one.
        for (SDL_GameController* c : controllers)
            if (SDL_GameControllerHasRumble(c) &&
                SDL_GameControllerRumble(c, strength(pulse.lowFrequency), strength(pulse.highFrequency),
                                         static_cast<Uint32>(std::max(0, pulse.milliseconds))) == 0)
                played = true;
        return played;
    }

    ~State() {
        // Handles are closed while the subsystem is still running.
        for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
        if (available) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
};

ControllerRumble::ControllerRumble(Engine& engine) : state_(std::make_shared<State>()) {
    // On failure state_ still exists, so the public methods work with an empty list, and no
    // callback is connected.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Controller rumble unavailable: ") + SDL_GetError());
        return;
    }
    state_->available = true;
    state_->Refresh();
    // Both callbacks hold the state weakly: either owner may outlive this service.
    std::weak_ptr<State> weak = state_;
    engine.Service<Haptics>().SetDevice([weak](HapticPattern, const HapticPulse& pulse) {
        auto s = weak.lock();
        return s && s->Play(pulse);
    });
    // Without a window service at this point, later changes are noticed through Refresh() calls.
    if (Window* window = engine.FindService<Window>())
        window->SdlEvents.Subscribe(this, 0, [weak](const SDL_Event& e) {
            // The event only triggers a full rescan, so its device index is not needed.
            if (e.type != SDL_CONTROLLERDEVICEADDED && e.type != SDL_CONTROLLERDEVICEREMOVED) return;
            if (auto s = weak.lock()) s->Refresh();
        });
}

ControllerRumble::~ControllerRumble() = default;

bool ControllerRumble::Available() const { return state_->available; }
int ControllerRumble::OpenControllers() const { return static_cast<int>(state_->controllers.size()); }
void ControllerRumble::Refresh() { state_->Refresh(); }

}  // namespace Quillway::Platform
