#pragma once
// A target of the shooting game type. The root's Enemy (isExcute true) hides for 0.4 seconds,
// slides 6 units along z into its stop position facing away from the gun, and 2 seconds after it
// stopped fires one shot. The hit box's Enemy (isExcute false, on the root's child with the tag
// "Enemy") only handles the gun's bullets: a hit frees the slot, scores and removes the target.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/RpcReceiver.h"

namespace vh {

class MeshRenderer;
class NetworkView;

class Enemy : public Component, public RpcReceiver {
public:
    // The main gun's transform, read at creation.
    Ref<Transform> player;
    // Its own transform.
    Transform* myTransform = nullptr;
    // Set by the spawner from the slot: true slides in from +6 z, false from -6 z.
    bool isMoveFromLeft = false;
    // Per slot, the stop position; (0, 0, 0) stops at the slot's spawn position (written in at
    // creation). Authored on the template.
    std::vector<Vector3> listFirstPosition;
    // Per slot, an override of the uniform scale; 0 keeps the spawner's. Authored on the template.
    std::vector<float> listScale;
    // True while still sliding into the stop position.
    bool isMoveFirstTime = true;
    // Its slot, set by the spawner.
    int currentPosition = 0;
    // True on the root, false on the hit box (authored).
    bool isExcute = false;
    // Seconds since it stopped.
    float timeShoot = 0;
    // True until it has fired its one shot.
    bool onceTime = true;
    // Child points: where its shot starts and where the muzzle effect shows.
    Transform* positionBullet = nullptr;
    Transform* positionSpr = nullptr;
    // Its own renderer and those of its direct children.
    std::vector<MeshRenderer*> listMeshRenderer;
    // Seconds since creation.
    float time = 0;
    // True until the renderers have been switched back on.
    bool onceTimeMeshRenderer = true;
    // Its networked object (online): the root and the hit box each have one.
    NetworkView* netView = nullptr;

    // Registers the remote-call handlers where calls can reach it (TakesCalls): an
    // offline copy goes without them.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // Online remote calls. The root places, scales, turns and fires; the hit box explodes and
    // removes the whole target.
    void SetPosition_RPC(Vector3 position);
    void SetPosition(float x, float y, float z, int idNetwork);
    void SetScale_RPC(Vector3 scale);
    void SetScale(float x, float y, float z, int idNetwork);
    void SetRotation_RPC(Quaternion rotation);
    void SetRotation(float x, float y, float z, float w, int idNetwork);
    void SetCurrentPositionAndIsMoveFromLeft_RPC(int positionInput, bool isMoveFromLeftInput);
    void SetCurrentPositionAndIsMoveFromLeft(int positionInput, bool isMoveFromLeftInput, int idNetwork);
    void InstantiateSPRVFX_RPC();
    void InstantiateSPRVFX(int idNetwork);
    void InstantiateExplosionVFX_RPC();
    void InstantiateExplosionVFX(int idNetwork);
    void DestroyOnline_RPC();
    void DestroyOnline(int idNetwork);

    // Slide speed into the stop position, units per second.
    static constexpr float kSlideSpeed = 20;
    // How far off its stop position a target appears, along z.
    static constexpr float kEntryOffset = 6;

private:
    // Whether its scene is played online, read as it starts.
    bool online = false;
    void SetRenderersEnabled(bool on);
    void Fire();
    bool IsOwnId(int idNetwork) const;
    // Online, only the client whose own gun holds the turn drives the targets.
    bool HoldsTurn() const;
    Transform* Root();
};

}  // namespace vh
