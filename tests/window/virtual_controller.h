/*
 * Attaches a virtual joystick to SDL and keeps the strengths of the rumbles sent to it, so tests
 * can check them without hardware. The constructor does not throw: callers ask Attached first and
 * read Error for the reason. SDL holds a pointer to the object, so it must stay at one address
 * while attached.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

namespace WindowTest {

// A game controller that exists only inside SDL, recording the rumbles it is asked to play.
class VirtualController {
public:
    VirtualController() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            error_ = SDL_GetError();
            return;
        }
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Quillway test pad";
        desc.userdata = this;
        // SDL wants a plain C function, so the lambda captures nothing and finds its object
        // through userdata.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualController*>(self)->rumbles_.emplace_back(low, high);
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0)
            error_ = SDL_GetError();
        else if (!SDL_IsGameController(index_))
            error_ = "the virtual joystick is not seen as a game controller";
    }
    ~VirtualController() {
        // Detaches before the subsystem is released, while SDL can still take the call.
        Detach();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Attached() const { return index_ >= 0 && error_.empty(); }
    const std::string& Error() const { return error_; }
    void Detach() {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        // Makes a second call do nothing, as when a test detaches before the destructor runs.
        index_ = -1;
    }
    const std::vector<std::pair<Uint16, Uint16>>& Rumbles() const { return rumbles_; }

private:
    int index_ = -1;
    std::string error_;
    std::vector<std::pair<Uint16, Uint16>> rumbles_;
};

}  // namespace WindowTest
