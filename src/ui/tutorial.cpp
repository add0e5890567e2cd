/*
 * Shows a numbered hint the first time it is asked for and hides both hints after a delay. The
 * store's flags decide whether a hint appears; hiding goes through FalseTutor, which also clears
 * the screen at the start.
 */
#include "ui/tutorial.h"

#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(Tutorial, "Tutorial");

void Tutorial::Describe(TypeBuilder<Tutorial>& t) {
    t.Field("_tutor1", &Tutorial::_tutor1).Field("_tutor2", &Tutorial::_tutor2);
    t.Method("FalseTutor", &Tutorial::FalseTutor);
}

void Tutorial::Start() { FalseTutor(); }

void Tutorial::FalseTutor() {
    if (_tutor1) _tutor1->SetActive(false);
    if (_tutor2) _tutor2->SetActive(false);
}

void Tutorial::ShowTutor(int x) {
    FalseTutor();
    SettingsStore& store = Engine::Current().Service<SettingsStore>();
    if (x == 2) {
        if (store.GetInt("_tutor2") == 0) {
            if (_tutor2) _tutor2->SetActive(true);
            // The flag is set even if the reference is empty, so the hint then counts as shown.
            store.SetInt("_tutor2", 1);
        }
    } else if (x == 1 && store.GetInt("_tutor1") == 0) {
        if (_tutor1) _tutor1->SetActive(true);
        store.SetInt("_tutor1", 1);
    }
    StartTask(Wait());
}

FrameTask Tutorial::Wait() {
    co_await WaitSeconds{5};
    FalseTutor();
}
