#pragma once
// A survival attacker: at random intervals it stops, fires along its "PositionBullet" point in
// the pattern its template's name picks, and is kicked upward and spun by the recoil, so that
// attackers tumble through the air. Only a gun's bullet removes it.
#include "engine/core/Component.h"

namespace vh {

class Rigidbody;

class EnemyGameplay3 : public Component {
public:
    // Its own transform and rigid body (cached at creation).
    Transform* myTransform = nullptr;
    Rigidbody* rig = nullptr;
    // Child points: where its shots start (its rotation aims them) and the muzzle effect.
    Transform* positionBullet = nullptr;
    Transform* positionSpr = nullptr;
    // Recoil strength (authored on the template).
    float force = 0;
    // Seconds since its last shot.
    float time = 0;
    // The current interval between shots, seconds.
    float maxTime = 0;
    // Set when a gun's bullet has killed it, so that it is counted once.
    bool isMarkDestroy = false;
    // False while one of its bursts runs.
    bool isReadyFire = true;

    void Awake() override;
    void Update() override;

private:
    // The firing patterns, chosen by what the object's name contains.
    void FirePattern();
    void Shot(Quaternion rotation);
    Routine Burst(int shots, float between, float after);
    void Recoil();
};

}  // namespace vh
