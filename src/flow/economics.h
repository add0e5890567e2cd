#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

// The stored money balance, for interface widgets to bind to.
class Economics : public Quillway::Platform::Behaviour {
public:
    static Economics* Instance() { return _instance.Get(); }
    void Awake() override;

    int Money() const;
    void SetMoney(int value);
    void UseMoney(int count);
    // Only compares; paying is a separate UseMoney call.
    bool CanPayPrice(int price) const;

    static void Describe(Quillway::Platform::TypeBuilder<Economics>&) {}

private:
    static inline Quillway::Platform::Ref<Economics> _instance;
};
