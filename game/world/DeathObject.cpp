#include "game/world/DeathObject.h"

#include "engine/physics/Collision.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"

namespace vh {

void DeathObject::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Player")) return;
    if (IsOnlineScene(scene().name())) return;
    if (auto* gun = other->GetComponent<Player>()) gun->statusPlayer = Player::StatusPlayer::End;
}

}  // namespace vh
