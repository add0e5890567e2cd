#include "character/character_presenter.h"

#include "model/game_sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"

namespace Quillway::Character {

void CharacterPresenter::HashState(Platform::StateHasher& hasher) const {
    hasher.Int(_healthSystem ? _healthSystem->Health() : -1);
}

std::string CharacterPresenter::StateSummary() const {
    return _healthSystem ? "health " + std::to_string(_healthSystem->Health()) : "health (not set up)";
}

CharacterPresenter::~CharacterPresenter() { Unsubscribe(); }

void CharacterPresenter::Awake() {
    _stateController = GetComponent<PluggableAI::ICharacterStateController>();
    _decalPlacer = GetComponent<Component::IDecalPlacer>();
    _vfxSpawner = GetComponent<Component::IVFXSpawner>();
}

void CharacterPresenter::OnEnable() {
    if (!_healthSystem || _subscribedTo == _healthSystem.get()) return;
    Unsubscribe();  // a counter replaced by a second Init
    _healthSystem->Died().Subscribe(this, &CharacterPresenter::HandleDied);
    _subscribedTo = _healthSystem.get();
}

void CharacterPresenter::OnDisable() { Unsubscribe(); }

void CharacterPresenter::Unsubscribe() {
    if (!_subscribedTo) return;
    if (_subscribedTo == _healthSystem.get()) _subscribedTo->Died().Unsubscribe(this, &CharacterPresenter::HandleDied);
    _subscribedTo = nullptr;
}

void CharacterPresenter::PauseAI() {
    if (_stateController) _stateController->Pause();
}

void CharacterPresenter::UnpauseAI() {
    if (_stateController) _stateController->Unpause();
}

void CharacterPresenter::Utilize() {
    SetEnabled(false);
    GetScene().Destroy(Object());
}

void CharacterPresenter::Kill() {
    if (_healthSystem) _healthSystem->Kill();
}

void CharacterPresenter::TakeDamage(int damage) {
    if (!_healthSystem) return;
    if (!_deathHandled) Platform::Audio::PlayAt(Model::GameSounds::kHitCharacter, GetTransform().Position());
    _healthSystem->TakeDamage(damage);
}

// The counter raises Died at every blow that leaves it at or below 0, and the character's
// object is only removed at the end of the frame: a second bullet in the same frame must not
// lay a second decal, spawn a second effect or report a second death.
void CharacterPresenter::HandleDied() {
    if (_deathHandled) return;
    _deathHandled = true;
    Unsubscribe();
    OnDied();
    Died.Raise();
}

void CharacterPresenter::OnDied() {
    Platform::Audio::PlayAt(Model::GameSounds::kDeath, GetTransform().Position());
    if (_decalPlacer) _decalPlacer->PlaceDecalOnHitPoint();
    if (_vfxSpawner) _vfxSpawner->SpawnVFX();
    GetScene().Destroy(Object());
}

}  // namespace Quillway::Character
