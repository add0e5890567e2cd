#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

// Reloads the scene or wipes the stored progress; bound to interface buttons.
class Restart : public Quillway::Platform::Behaviour {
public:
    void RestartScene();
    void ClearPrefs();
    static void Describe(Quillway::Platform::TypeBuilder<Restart>& t) {
        t.Method("RestartScene", &Restart::RestartScene).Method("ClearPrefs", &Restart::ClearPrefs);
    }
};
