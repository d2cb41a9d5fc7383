/*
 * Drives a survival attacker by a random timer: when the interval runs out, Update halts the body,
 * shows the muzzle effect, fires and applies the recoil. The object's name selects the shots, and
 * longer bursts run on as routines after Update has returned, with isReadyFire keeping two from
 * overlapping.
 */
#include "game/world/EnemyGameplay3.h"

#include <initializer_list>
#include <string_view>

#include "engine/core/App.h"
#include "engine/physics/Rigidbody.h"
#include "game/match/GameManager.h"
#include "game/world/Bullet.h"

namespace vh {

namespace {
bool NameContainsAny(const std::string& name, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts)
        if (name.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

void EnemyGameplay3::Awake() {
    myTransform = &transform();
    rig = GetComponent<Rigidbody>();
    positionBullet = myTransform->Find("PositionBullet");
    positionSpr = myTransform->Find("PositionSpr");
    // The first shot comes sooner than later ones, which wait 0.6 to 1.2 seconds.
    maxTime = app().random.Range(0.1f, 0.4f);
}

void EnemyGameplay3::Update() {
    time += app().time.deltaTime;
    if (time <= maxTime) return;
    time = 0;
    maxTime = app().random.Range(0.6f, 1.2f);
    // Stopping the body before Recoil makes every kick start from rest; otherwise the upward
    // pushes would add up from shot to shot.
    if (rig) {
        rig->useGravity = true;
        rig->SetVelocity(Vector3::Zero());
    }
    auto& manager = GameManager::Instance();
    if (manager && positionSpr)
        scene().Instantiate(manager->vfx_spr, positionSpr->position(), positionSpr->rotation());
    FirePattern();
    Recoil();
}

void EnemyGameplay3::FirePattern() {
    if (!positionBullet) return;
    const std::string& name = gameObject().name;
    // A containment test: "Enemy10" to "Enemy15" also contain "Enemy1" and fire this single
    // shot as well as their burst.
    if (NameContainsAny(name, {"Enemy1", "Enemy2", "Enemy3", "Enemy4"})) Shot(positionBullet->rotation());
    // Three shots in a fan, with separate random angles on the two sides: a pitch of 10 with draws
    // of 12 and 9 fires at 22, 1 and 10 degrees.
    if (NameContainsAny(name, {"Enemy5", "Enemy6", "Enemy7"})) {
        Vector3 e = positionBullet->rotation().EulerAngles();
        float up = app().random.Range(8.0f, 16.0f);
        Shot(Quaternion::Euler(e.x + up, e.y, e.z));
        float down = app().random.Range(8.0f, 16.0f);
        Shot(Quaternion::Euler(e.x - down, e.y, e.z));
        Shot(positionBullet->rotation());
    }
    struct BurstKind {
        std::initializer_list<std::string_view> names;
        int shots;
        float between;
        float after;
    };
    // From first shot to ready again the kinds take 0.1 + 0.2 = 0.3, 3 x 0.05 + 0.3 = 0.45 and 5 x
    // 0.05 + 0.3 = 0.55 seconds, all below the shortest firing interval of 0.6.
    const BurstKind bursts[] = {{{"Enemy8", "Enemy9", "Enemy10"}, 2, 0.1f, 0.2f},
                                {{"Enemy11", "Enemy12", "Enemy13"}, 4, 0.05f, 0.3f},
                                {{"Enemy14", "Enemy15"}, 6, 0.05f, 0.3f}};
    for (const BurstKind& burst : bursts)
        if (NameContainsAny(name, burst.names) && isReadyFire) {
            isReadyFire = false;
            StartRoutine(Burst(burst.shots, burst.between, burst.after));
        }
}

// Needs positionBullet to be set; FirePattern returns early without it.
void EnemyGameplay3::Shot(Quaternion rotation) {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    auto shot = scene().Instantiate(manager->bullet, positionBullet->position(), rotation);
    if (shot)
        if (auto* b = shot->GetComponent<Bullet>()) b->owner = Bullet::Owner::Enemy;
}

Routine EnemyGameplay3::Burst(int shots, float between, float after) {
    for (int i = 0; i < shots; ++i) {
        // The aim is read anew for each shot, so a burst follows the body as it tumbles.
        Shot(positionBullet->rotation());
        co_await WaitSeconds{i + 1 < shots ? between : after};
    }
    isReadyFire = true;
}

void EnemyGameplay3::Recoil() {
    if (!rig || !positionBullet) return;
    // Points from the muzzle back to the body, against the line of fire. The push uses just the
    // sign of n.z * force (0.5 x 2 gives +100), while the torque grows with force.
    Vector3 n = (myTransform->position() - positionBullet->position()).Normalized();
    rig->AddForce({0, 350, n.z * force > 0 ? 100.0f : -100.0f});
    rig->AddTorque(n * (force * 10000000.0f));
}

}  // namespace vh
