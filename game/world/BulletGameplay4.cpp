#include "game/world/BulletGameplay4.h"

#include "engine/core/Scene.h"
#include "engine/net/NetworkView.h"
#include "game/net/RpcCatalogue.h"
#include "engine/physics/Collider.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"

namespace vh {

void BulletGameplay4::Awake() {
    netView = OnlineView(*this);
    if (TakesCalls(netView)) RegisterRpc("SetDestroy", &BulletGameplay4::SetDestroy);
}

void BulletGameplay4::SetDestroy_RPC_MasterClient() {
    if (netView) SendRpc(*netView, "SetDestroy", RpcTarget::All);
}

// A pickup is a part of its group's networked object, and the room service removes whole
// objects only; so every client removes the taken pickup from its own copy of the group. Once a
// group is empty everywhere, the master removes it from the room and lays it again.
void BulletGameplay4::SetDestroy(int idNetwork) {
    if (IsFor(netView, idNetwork)) scene().Destroy(gameObject());
}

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
    else SetDestroy_RPC_MasterClient();
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

}  // namespace vh
