#pragma once
// One ammunition pickup of the climbing race: the gun that enters it gains one bullet.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/RpcReceiver.h"

namespace vh {

class NetworkView;

class BulletGameplay4 : public Component, public RpcReceiver {
public:
    // Its networked object (online), looked up at creation.
    NetworkView* netView = nullptr;

    // Registers the remote-call handler where calls can reach it (TakesCalls): an
    // offline copy goes without it.
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

    // Online: the taken pickup goes from every copy of its group ("SetDestroy").
    void SetDestroy_RPC_MasterClient();
    void SetDestroy(int idNetwork);

private:
    // Set once taken: a gun whose several colliders enter at once gains one bullet, not one per
    // collider, in the frame before the pickup is gone.
    bool taken = false;
};

}  // namespace vh
