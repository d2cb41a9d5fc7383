#pragma once
// A group of ammunition pickups of the climbing race (the pickups are its children). It removes
// itself once its last pickup is taken.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/RpcReceiver.h"

namespace vh {

class NetworkView;

class ParentBullet : public Component, public RpcReceiver {
public:
    // Its own transform.
    Transform* myTransform = nullptr;
    // Range from which the spawner draws the group's z (authored on the template).
    float minZ = 0;
    float maxZ = 0;
    // Index of the group's template in the ammunition spawner's list.
    int id = 0;
    // Its networked object (online), looked up at creation.
    NetworkView* netView = nullptr;

    // Registers the remote-call handler where calls can reach it (TakesCalls): an
    // offline copy goes without it.
    void Awake() override;
    void Update() override;
    // The last pickup gone: updated again, to remove the group.
    void OnTransformChildrenChanged() override;

    // Online: asks the master client to remove the emptied group and lay it again ("SetDestroy").
    void SetDestroy_RPC_MasterClient();
    void SetDestroy(int idNetwork);

private:
    // The master has removed it; it only waits for the end of the frame.
    bool removed = false;
};

}  // namespace vh
