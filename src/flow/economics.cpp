#include "flow/economics.h"

#include "model/economy/money.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(Economics, "Economics");

void Economics::Awake() {
    if (!instance_) instance_ = this;
}

int Economics::Money() const { return Engine::Current().Service<SettingsStore>().GetInt("Money"); }
void Economics::SetMoney(int value) { Engine::Current().Service<SettingsStore>().SetInt("Money", value); }
void Economics::UseMoney(int count) { SetMoney(Quillway::Model::Economy::Money::Sum(Money(), count)); }
bool Economics::CanPayPrice(int price) const { return Money() >= price; }
