/*
 * Every piece passes through Finish, which shapes it and advances lastPosition and level2, the
 * state that chains one piece to the next. LayFirstPiece must therefore come before any LayPiece,
 * which measures from lastPosition. Offline, Start lays the opening road and Update extends it;
 * online, the master client lays all of it in OnJoinedRoom. SpawnPiece chooses between a local and
 * a networked object, so the laying code is shared.
 */
#include "game/world/SpawnRoad.h"

#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "engine/net/NetService.h"
#include "game/net/RoomManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/net/SyncTransform.h"

namespace vh {

float SpawnRoad::Height(int index) {
    // The index is not checked; callers draw it below a heightChoices of at most 5.
    static constexpr float heights[] = {0.8f, 1.3f, 1.7f, 2.0f, 3.1f};
    return heights[index];
}

float SpawnRoad::Yaw(int step) {
    static constexpr float yaws[] = {-148.0f, -181.0f, -202.0f};
    return yaws[step];
}

void SpawnRoad::Awake() {
    levelMode = StoredOfflineMode(app().store()) == OfflineMode::Level;
    // Online the room's master lays the track as the room is joined: nothing to do each frame.
    if (IsOnlineScene(scene().name())) SetUpdating(false);
}

void SpawnRoad::Start() {
    if (IsOnlineScene(scene().name())) return;
    LayFirstPiece();
    LayPiece(3);
    // Two pieces are already laid, so eight more complete the batch of ten.
    for (int i = 2; i < kBatch; ++i) LayPiece(5);
}

void SpawnRoad::Update() {
    // The mode first: in an endless run the goal never comes, and the gun's handle is not asked.
    if (onceTime && levelMode && player) {
        PlaceGoal();
        onceTime = false;
    }
    auto& manager = GameManager::Instance();
    if (!player && manager && manager->mainPlayer) player = &manager->mainPlayer->transform();
    if (!player) return;
    // The road runs toward -z, so the difference is negative while road lies ahead. With the end
    // at -12, a gun at -8 gives -4 and arms the next batch; at -9.5 it gives -2.5 and the batch is
    // laid.
    if (lastPosition.z - player->position().z > -3) {
        // Disarming allows one batch per approach. Ten gaps of at least 1.15 move the end 11.5 or
        // more units on, which lets a later update arm it again.
        if (onceTime1) {
            LayBatch();
            onceTime1 = false;
        }
    } else {
        onceTime1 = true;
    }
}

void SpawnRoad::OnJoinedRoom() {
    if (!IsOnlineScene(scene().name()) || !IsMasterClient(app())) return;
    if (auto& room = RoomManager::Instance())
        room->SpawnGoal(goalObject, Quaternion::Identity(), [](Vector3 stored, Vector3 start, float distance) {
            // A start.z of 0 and a distance of 100 put the goal at z -102.
            return Vector3{stored.x, stored.y, start.z - distance - 2};
        });
    LayFirstPiece();
    // Pieces 1 to 3 draw only from the heights 0.8 and 1.3, the rest from all five.
    for (int i = 1; i < kOnlinePieces; ++i) LayPiece(i <= 3 ? 2 : 5);
}

Ref<GameObject> SpawnRoad::SpawnPiece(Vector3 position) {
    if (IsOnlineScene(scene().name()))
        return app().Service<NetService>().Spawn("Gameplay2/" + roadPiece, position, Quaternion::Identity(), true);
    return scene().Instantiate(roadPiece, position, Quaternion::Identity());
}

void SpawnRoad::PlaceGoal() {
    auto goal = app().PeekTemplate(goalObject);
    if (!goal) return;
    Vector3 stored = goal->transform().position();
    float roadDistance = GameManager::Instance() ? GameManager::Instance()->roadDistance : 0;
    // Measured from the gun's position at this moment; without a GameManager the goal stands 2
    // units ahead of it.
    scene().Instantiate(goalObject, {stored.x, stored.y, player->position().z - roadDistance - 2},
                        Quaternion::Identity());
}

void SpawnRoad::LayBatch() {
    LayPiece(5);
    LayPiece(3);
    for (int i = 2; i < kBatch; ++i) LayPiece(5);
}

void SpawnRoad::LayFirstPiece() {
    auto piece = SpawnPiece(firstPosition);
    Finish(piece.Get(), firstPosition, Height(0));
}

void SpawnRoad::LayPiece(int heightChoices) {
    float gap = app().random.Range(1.15f, 1.4f);
    Vector3 position{lastPosition.x, lastPosition.y, lastPosition.z - gap};
    auto piece = SpawnPiece(position);
    Finish(piece.Get(), position, Height(app().random.Range(0, heightChoices)));
}

void SpawnRoad::Finish(GameObject* piece, Vector3 position, float height) {
    if (piece) {
        Transform& t = piece->transform();
        float width = app().random.Range(2.2f, 3.0f);
        float depth = app().random.Range(1.05f, 1.25f);
        t.SetLocalScale({width, height, depth});
        // Read before level2 advances: from the default 1, the yaws run -181, -202, -148 and
        // repeat.
        float yaw = Yaw(level2);
        // About half the pieces are turned round, for example from -181 to -1.
        if (app().random.Range(0, 2) == 1) yaw += 180;
        t.SetEulerAngles({0, yaw, 0});
        // The other clients learn the random choices from calls kept in the room.
        if (auto* sync = piece->GetComponent<SyncTransform>()) {
            sync->SetEulerAngles_RPC_Buffered(0, yaw, 0);
            Vector3 s = t.localScale();
            sync->SetScale_RPC_Buffered(s.x, s.y, s.z);
        }
    }
    // Pattern and position advance even when no piece was spawned, so the following pieces keep
    // their places.
    level2 = level2 + 1 == 3 ? 0 : level2 + 1;
    lastPosition = position;
}

}  // namespace vh
