#include "game/world/DeathObject.h"

#include "engine/physics/Collision.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"

namespace vh {

void DeathObject::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Player")) return;
    auto* gun = other->GetComponent<Player>();
    if (!gun) return;
    // Online each client ends only its own gun's run, and tells the room.
    if (!IsOnlineScene(scene().name())) gun->statusPlayer = Player::StatusPlayer::End;
    else if (gun->isMainPlayer) gun->SetDeathPlayer_RPC();
}

}  // namespace vh
