#include "game/world/ParentBullet.h"

#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/SpawnBullet.h"
#include "game/foundation/GameType.h"

namespace vh {

void ParentBullet::Awake() {
    myTransform = &transform();
    netView = OnlineView(*this);
    if (TakesCalls(netView)) RegisterRpc("SetDestroy", &ParentBullet::SetDestroy);
}

void ParentBullet::Update() {
    // A group with pickups waits, without updates, for its last one to go.
    if (myTransform->childCount() > 0) {
        SetUpdating(false);
        return;
    }
    // Online every client that sees the group empty asks until the master's removal arrives.
    if (!IsOnlineScene(scene().name())) scene().Destroy(gameObject());
    else SetDestroy_RPC_MasterClient();
}

void ParentBullet::OnTransformChildrenChanged() {
    if (myTransform && myTransform->childCount() == 0) SetUpdating(true);
}

void ParentBullet::SetDestroy_RPC_MasterClient() {
    if (netView) SendRpc(*netView, "SetDestroy", RpcTarget::All);
}

void ParentBullet::SetDestroy(int idNetwork) {
    if (!IsFor(netView, idNetwork) || !IsMasterClient(app())) return;
    // A request that arrives after the removal finds the object gone and is dropped, so the group
    // is laid again once.
    if (removed) return;
    removed = true;
    Vector3 position = myTransform->position();
    Vector3 euler = myTransform->eulerAngles();
    app().Service<NetService>().Destroy(gameObject());
    if (auto& spawner = SpawnBullet::Instance()) spawner->InstantiateBullet_MasterClient(id, position, euler);
}

}  // namespace vh
