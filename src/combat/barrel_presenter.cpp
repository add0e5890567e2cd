#include "combat/barrel_presenter.h"

#include <algorithm>
#include <vector>

#include "combat/damager.h"
#include "model/character/character_config_data.h"
#include "model/game_sounds.h"
#include "model/require_config.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::interactiveObject {

QW_REGISTER_BEHAVIOUR(BarrelPresenter, "Quillway.interactiveObject.BarrelPresenter");

namespace {
const Model::Character::BarrelConfigData* BarrelRecord() {
    const auto* data = Model::RequireConfig<Model::Character::CharacterConfigData>();
    return data ? &data->interactiveObjects.barrel : nullptr;
}
}  // namespace

void BarrelPresenter::Start() {
    // Without its record (the lookup has logged why) the barrel stays inert.
    const auto* record = BarrelRecord();
    if (!record) return;
    int damage = record->damage;
    damageRadius = record->damageRadius;
    if (auto* body = GetComponent<Platform::RigidBody>()) {
        body->SetKinematic(false);
        body->SetUseGravity(true);
    }
    SetupLayerMask();
    _state = State::Charged;
    _damager = std::make_unique<Character::Damager>(damage);
}

void BarrelPresenter::SetupLayerMask() {
    // Cleared first, so a repeated call rebuilds the mask instead of adding to old bits. Without a
    // record it stays empty and no contact sets the barrel off.
    _responseMask = {};
    if (const auto* record = BarrelRecord())
        for (int n : record->responseLayers) _responseMask.Set(n);
}

void BarrelPresenter::OnContactBegin(const Platform::Collision& collision) {
    if (collision.object && _responseMask.Contains(collision.object->Layer())) DoSplashDamage();
}

// The amount is ignored: even a hit of 0 sets the barrel off.
void BarrelPresenter::TakeDamage(int) { DoSplashDamage(); }

void BarrelPresenter::Kill() { DoSplashDamage(); }

void BarrelPresenter::DoSplashDamage() {
    if (_state == State::Exploded || !_damager) return;
    std::vector<Character::IDamageable*> hurt;
    _state = State::Exploded;
    Platform::Audio::PlayAt(Model::GameSounds::kBarrelExplosion, GetTransform().Position());
    // A cast of length 0: every collider overlapping the sphere (casts skip layer 2).
    auto hits = Platform::Physics::SphereCastAll(GetScene(), GetTransform().Position(), damageRadius, Vec3::Up(), 0,
                                                 LayerBits::All());
    for (const auto& hit : hits) {
        if (!hit.object) continue;
        auto* d = hit.object->GetComponent<Character::IDamageable>();
        if (!d || d == this || std::find(hurt.begin(), hurt.end(), d) != hurt.end()) continue;
        _damager->Damage(d);
        hurt.push_back(d);
    }
    if (Platform::SceneObject* vfx = vfxRoot.Get()) {
        vfx->GetTransform().SetParent(nullptr, true);
        vfx->SetActive(true);
    }
    GetScene().Destroy(Object());
}

}  // namespace Quillway::interactiveObject
