#include "game/world/BulletGameplay4.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"

namespace vh {

void BulletGameplay4::OnTriggerEnter(Collider& other) {
    if (taken) return;
    // A gun's colliders sit two levels below its root.
    Transform* parent = other.transform().parent();
    Transform* root = parent ? parent->parent() : nullptr;
    Player* gun = root ? root->gameObject().GetComponent<Player>() : nullptr;
    if (!gun || !gun->isMainPlayer) return;
    gun->bullets += 1;
    taken = true;
    if (!IsOnlineScene(scene().name())) scene().Destroy(gameObject());
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

}  // namespace vh
