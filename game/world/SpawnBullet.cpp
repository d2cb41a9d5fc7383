/*
 * Offline, Update waits for the main gun, lays five groups and then adds one above lastPosition as
 * the gun nears the top. Online, Awake switches updates off and OnJoinedRoom lays the whole stack
 * on the master client. Both paths advance lastPosition themselves, since the spawn helpers do not
 * touch it. Each group carries its template index as id, which an emptied online group hands back
 * so that the same template is laid again.
 */
#include "game/world/SpawnBullet.h"

#include "engine/store/ProfileStore.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/ParentBullet.h"
#include "game/net/RoomManager.h"
#include "game/net/SyncTransform.h"
#include "engine/net/NetService.h"

namespace vh {

namespace {
// Every group is tilted toward the camera by this pitch.
const Vector3 kGroupTilt{-22, 0, 0};
// Spacing of the opening groups.
constexpr float kFirstRise = 1.5f;
// x of the first group.
constexpr float kFirstX = -39.86f;
// The gun this close below the top group makes the next one.
constexpr float kLookAhead = 4.5f;
}  // namespace

// The bounds are exclusive: 59.9 gives step 1, 60 gives step 2, and 400 or more gives 7.
int SpawnBullet::LevelFor(float distance) {
    if (distance < 60) return 1;
    if (distance < 90) return 2;
    if (distance < 120) return 3;
    if (distance < 150) return 4;
    if (distance < 250) return 5;
    if (distance < 400) return 6;
    return 7;
}

SpawnBullet::Step SpawnBullet::StepOf(int level) {
    static constexpr Step steps[] = {{0, 1, 1.5f}, {1, 2, 1.5f}, {2, 3, 1.5f}, {3, 4, 1.5f},
                                     {4, 4, 1.5f}, {4, 4, 3.0f}, {4, 4, 4.25f}};
    // The clamp keeps the index inside the seven rows: level 0 reads the first and level 9 the
    // last.
    return steps[Mathf::Clamp(level, 1, 7) - 1];
}

void SpawnBullet::Awake() {
    Instance() = this;
    levelMode = StoredOfflineMode(app().store()) == OfflineMode::Level;
    // Online the room's master lays the track as the room is joined: nothing to do each frame.
    if (IsOnlineScene(scene().name())) SetUpdating(false);
}

void SpawnBullet::Update() {
    // The mode first: in an endless run the goal never comes, and the gun's handle is not asked.
    if (onceTimeCreateGoal && levelMode && mainPlayer) {
        // The height is measured from where the gun is now, so this runs once, before the gun has
        // climbed far.
        PlaceGoal();
        onceTimeCreateGoal = false;
    }
    if (!mainPlayer) {
        auto& manager = GameManager::Instance();
        // Even when the gun is found here, the method returns; the goal and the opening groups
        // follow on the next update.
        if (manager && manager->mainPlayer) mainPlayer = &manager->mainPlayer->transform();
        return;
    }
    if (onceTime) {
        player = mainPlayer->gameObject().GetComponent<Player>();
        SpawnGroup(app().random.Range(0, 2), {kFirstX, firstPosition.y, 0});
        // Only the first group stands at kFirstX. The later ones take their x from firstPosition,
        // because lastPosition holds the reference point and not that group's real place.
        lastPosition = firstPosition;
        for (int i = 0; i < 4; ++i) {
            SpawnGroup(app().random.Range(0, 2), lastPosition + Vector3{0, kFirstRise, 0});
            lastPosition.y += kFirstRise;
        }
        onceTime = false;
    }
    // Without a Player component the level stays as it was, 1 by default.
    if (player) level = LevelFor(player->distance);
    // At most one group is added per update. With firstPosition.y at 0 the opening top is 6, so
    // the gun must pass 1.5; at level 1 the new top is 7.5 and the next group comes past 3.
    if (lastPosition.y - mainPlayer->position().y < kLookAhead) {
        Step step = StepOf(level);
        // The upper bound of the draw is exclusive, hence the + 1: level 1 calls Range(0, 2) and
        // gets template 0 or 1.
        SpawnGroup(app().random.Range(step.firstTemplate, step.lastTemplate + 1),
                   lastPosition + Vector3{0, step.rise, 0});
        lastPosition.y += step.rise;
    }
}

void SpawnBullet::SpawnGroup(int index, Vector3 position) {
    if (index < 0 || index >= static_cast<int>(bullet.size())) return;
    auto group = scene().Instantiate(bullet[index], position, Quaternion::Euler(kGroupTilt));
    if (!group) return;
    if (auto* parent = group->GetComponent<ParentBullet>()) {
        parent->id = index;
        Vector3 p = group->transform().position();
        // The z range is authored on the template's ParentBullet, so it can be read only once the
        // group exists.
        group->transform().SetPosition({p.x, p.y, app().random.Range(parent->minZ, parent->maxZ)});
    }
}

void SpawnBullet::OnJoinedRoom() {
    if (!IsOnlineScene(scene().name()) || !IsMasterClient(app())) return;
    if (auto& room = RoomManager::Instance())
        room->SpawnGoal(goalObject, Quaternion::Euler(0, -90, 90), [](Vector3 stored, Vector3 start, float distance) {
            // A start.y of 0 and a distance of 100 put the goal at y 98.
            return Vector3{stored.x, start.y + distance - 2, stored.z};
        });
    SpawnGroupOnline(app().random.Range(3, 5), {kFirstX, firstPosition.y, 0});
    lastPosition = firstPosition;
    // The first group is already laid, so 69 follow and the top reference ends 103.5 above
    // firstPosition.y.
    for (int i = 1; i < kOnlineGroups; ++i) {
        SpawnGroupOnline(app().random.Range(3, 5), lastPosition + Vector3{0, kFirstRise, 0});
        lastPosition.y += kFirstRise;
    }
}

void SpawnBullet::SpawnGroupOnline(int index, Vector3 position) {
    if (index < 0 || index >= static_cast<int>(bullet.size())) return;
    auto group = app().Service<NetService>().Spawn("Gameplay4/" + bullet[index], position, Quaternion::Euler(kGroupTilt), true);
    if (!group) return;
    auto* parent = group->GetComponent<ParentBullet>();
    if (!parent) return;
    parent->id = index;
    Vector3 p{position.x, position.y, app().random.Range(parent->minZ, parent->maxZ)};
    group->transform().SetPosition(p);
    // The z is drawn after the spawn, so the final position has to be sent separately.
    if (auto* sync = group->GetComponent<SyncTransform>()) sync->SetPosition_RPC_Buffered(p.x, p.y, p.z);
}

void SpawnBullet::InstantiateBullet_MasterClient(int id, Vector3 position, Vector3 rotation) {
    // The routine runs on the spawner, not on the emptied group, which ParentBullet has already
    // told the network service to destroy.
    if (IsMasterClient(app())) StartRoutine(InstantiateBullet(id, position, rotation));
}

Routine SpawnBullet::InstantiateBullet(int id, Vector3 position, Vector3 rotation) {
    co_await WaitSeconds{1};
    if (id < 0 || id >= static_cast<int>(bullet.size())) co_return;
    // The old pose is used unchanged: its rotation already holds the tilt, and z is not drawn
    // again.
    auto group = app().Service<NetService>().Spawn("Gameplay4/" + bullet[id], position, Quaternion::Euler(rotation), true);
    if (!group) co_return;
    if (auto* parent = group->GetComponent<ParentBullet>()) parent->id = id;
}

// Needs mainPlayer, which Update checks first. Without a GameManager the distance counts as 0 and
// the goal lands at the gun's height.
void SpawnBullet::PlaceGoal() {
    auto goal = app().PeekTemplate(goalObject);
    if (!goal) return;
    Vector3 stored = goal->transform().position();
    float roadDistance = GameManager::Instance() ? GameManager::Instance()->roadDistance : 0;
    scene().Instantiate(goalObject, {stored.x, mainPlayer->position().y + roadDistance, stored.z},
                        Quaternion::Euler(0, -90, 90));
}

}  // namespace vh
