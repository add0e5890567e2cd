/*
 * Turns a tap on the object into a win, a loss or a restart, as its reflected button type selects,
 * and passes it to the level manager. Without a manager those taps do nothing.
 */
#include "ui/test_core.h"

#include <stdexcept>

#include "flow/level_manager.h"

QW_REGISTER_BEHAVIOUR(TestCore, "TestCore");

void TestCore::OnTapped() {
    LevelManager* m = LevelManager::Instance();
    switch (typeButton) {
        case TypeButton::Win:
            if (m) m->LevelWin();
            break;
        case TypeButton::Lose:
            if (m) m->LevelLost();
            break;
        case TypeButton::Restart:
            if (m) m->RestartScene();
            break;
        // A number outside 0 to 2 throws even when there is no manager.
        default:
            throw std::out_of_range("TestCore: TypeButton value " + std::to_string(static_cast<int>(typeButton)) +
                                    " has no action");
    }
}
