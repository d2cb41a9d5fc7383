#pragma once
// A projectile, fired by a gun or by an enemy. Each frame it moves toward its child point
// "PositionForward" (so it keeps travelling along its own local +y), lives 1 second, stops at a
// "Wall", ends the shooting run when an enemy shot reaches "EndGame", and in the survival game
// type kills attackers (a gun's shot) or costs the gun 1 hp (an enemy shot).
#include <optional>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/RpcReceiver.h"
#include "game/foundation/GameType.h"

namespace vh {

class NetworkView;
class Player;

class Bullet : public Component, public RpcReceiver {
public:
    // Who fired it.
    enum class Owner { Player = 0, Enemy = 1 };

    Owner owner = Owner::Enemy;
    // The gun that fired it; empty for enemy shots.
    Ref<Player> player;
    // Its own transform, cached at creation.
    Transform* myTransform = nullptr;
    // Its child point "PositionForward", looked up at creation.
    Transform* positionForward = nullptr;
    // Units per second; set at creation by the game type.
    float speed = 0;
    // Its networked object (online), looked up at creation.
    NetworkView* netView = nullptr;

    // Registers the remote-call handlers where calls can reach it (TakesCalls): an
    // offline copy goes without them.
    void Awake() override;
    void Update() override;
    // The bullet's collider is a trigger: every touch arrives here.
    void OnTriggerEnter(Collider& other) override;

    // Online: removes the bullet on every client ("DestroyOnline").
    void DestroyOnline_RPC();
    void DestroyOnline(int idNetwork);
    // Online: who fired it, 0 a gun and 1 an enemy; other values change nothing ("SetOwner").
    void SetOwner_RPC(int type);
    void SetOwner(int type, int idNetwork);
    // Online: the gun with networked id `idNetworkPlayer` fired it ("SetPlayer").
    void SetPlayer_RPC(int idNetworkPlayer);
    void SetPlayer(int idNetworkPlayer, int idNetwork);
    // Waits `seconds`, then sends DestroyOnline.
    Routine DestroyAfterSecondOnline(float seconds);

    // Lifetime, seconds.
    static constexpr float kLifetime = 1;

private:
    // The game type and whether it is played online, of the scene it was fired in (read at creation).
    std::optional<GameType> typeGame;
    bool online = false;
    void OnSurvivalHit(GameObject& touched);
    void OnSurvivalHitOnline(GameObject& touched);
    // Set once a hit has used the bullet up: the touches of its remaining frame are ignored,
    // so that one bullet costs a gun with several colliders exactly 1 hp.
    bool spent = false;
};

}  // namespace vh
