#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "ui/type_button.h"

// A test aid: a tappable scene object (it needs a collider) that wins, loses or restarts.
class TestCore : public Quillway::Platform::Behaviour {
public:
    TypeButton typeButton = TypeButton::Lose;

    void OnTapped() override;
    static void Describe(Quillway::Platform::TypeBuilder<TestCore>& t) { t.Field("TypeButton", &TestCore::typeButton); }
};
