// The tables of the characters' AI: each character's machine, then the enemies' actions and
// decisions. A row gives the type name content refers to ("Quillway.Character.PluggableAI." and
// the name) and the asset tool's catalogue entry. The names and entries are those the content
// was written with; keep them as they are.
#include "character/ally_state_controller.h"
#include "character/enemy_actions.h"
#include "character/enemy_decisions.h"
#include "platform/content/reflect.h"

namespace Quillway::Character::PluggableAI {

namespace {

const std::string kAITypePrefix = "Quillway.Character.PluggableAI.";

// A character's controller, and its state type under "PluggableAI/State/" in the catalogue.
template <class Controller, class State>
bool RegisterMachine(const char* controller, const char* state) {
    Platform::RegisterBehaviourType<Controller>((kAITypePrefix + controller).c_str());
    return Platform::RegisterAssetType<State>(kAITypePrefix + state, std::string("PluggableAI/State/") + state, state);
}

#define QW_MACHINE(Controller, State) \
    [[maybe_unused]] const bool QW_CONCAT(registered, State) = RegisterMachine<Controller, State>(#Controller, #State)

QW_MACHINE(AllyStateController, AllyState);
QW_MACHINE(EnemyRunnerStateController, RunnerState);
QW_MACHINE(EnemyShooterStateController, ShooterState);
QW_MACHINE(BossGiantStateController, BossGiantState);

#undef QW_MACHINE

template <class T>
bool RegisterEnemyAI(const char* name, const char* menu) {
    return Platform::RegisterAssetType<T>(kAITypePrefix + name, std::string("PluggableAI/Enemy/") + menu, name);
}

#define QW_ENEMY_AI(Type, Menu) \
    [[maybe_unused]] const bool QW_CONCAT(registered, Type) = RegisterEnemyAI<Type>(#Type, Menu)

QW_ENEMY_AI(RunnerIdleAction, "Runner/Actions/RunnerIdleAction");
QW_ENEMY_AI(RunnerAlignToCarAction, "Runner/Actions/RunnerAlignToCarAction");
QW_ENEMY_AI(RunnerMoveToCarAction, "Runner/Actions/RunnerMoveToCarAction");
QW_ENEMY_AI(RunnerIsCarInSightRange, "Runner/Decisions/RunnerIsCarInSightRange");
QW_ENEMY_AI(RunnerIsCarInRunRange, "Runner/Decisions/RunnerIsCarInRunRange");

QW_ENEMY_AI(ShooterIdleAction, "Shooter/Actions/ShooterIdleAction");
QW_ENEMY_AI(ShooterAlignToCarAction, "Shooter/Actions/AlignToCarAction");
QW_ENEMY_AI(ShooterShootAction, "Shooter/Actions/ShooterShootAction");
QW_ENEMY_AI(ShooterIsCarInSightRange, "Shooter/Decisions/ShooterIsCarInSightRange");
QW_ENEMY_AI(ShooterIsCarInShootRange, "Shooter/Decisions/ShooterIsCarInShootRange");

QW_ENEMY_AI(BossGiantIdleAction, "BossGiant/Actions/BossGiantIdleAction");
QW_ENEMY_AI(BossGiantAttackAction, "BossGiant/Actions/BossGiantAttackAction");
QW_ENEMY_AI(BossGiantAlignToCarAction, "BossGiant/Actions/BossGiantAlignToCarAction");
QW_ENEMY_AI(BossGiantMoveToCarAction, "BossGiant/Actions/BossGiantMoveToCarAction");
QW_ENEMY_AI(BossGiantIsCarInSightRange, "BossGiant/Decisions/BossGiantIsCarInSightRange");
QW_ENEMY_AI(BossGiantIsCarInRunRange, "BossGiant/Decisions/BossGiantIsCarInRunRange");
QW_ENEMY_AI(BossGiantInAttackRange, "BossGiant/Decisions/BossGiantInAttackRange");

#undef QW_ENEMY_AI

}  // namespace

}  // namespace Quillway::Character::PluggableAI
