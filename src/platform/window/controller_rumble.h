#pragma once
#include <memory>

#include "platform/engine/engine.h"
#include "platform/services/haptics.h"

namespace Quillway::Platform {

// Plays the haptic patterns on a game controller's rumble motors. It plugs itself into Haptics as
// its device, opens the game controllers that are connected when it starts and those plugged in
// later (through the window's events, or Refresh), and sends each pattern to every open controller
// that can rumble. With none, Haptics falls back to its log line.
class ControllerRumble : public EngineService {
public:
    explicit ControllerRumble(Engine& engine);
    ~ControllerRumble() override;

    // False when SDL's controller support could not start (the reason is logged once).
    bool Available() const;
    int OpenControllers() const;
    // Opens newly connected controllers and closes unplugged ones.
    void Refresh();

    struct State;

private:
    std::shared_ptr<State> state_;  // shared with the Haptics device and the window subscription
};

}  // namespace Quillway::Platform
