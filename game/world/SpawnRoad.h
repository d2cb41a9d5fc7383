#pragma once
// Lays the road of the road race toward -z: pieces with a random gap, width, depth and height,
// turned by a fixed three-step yaw pattern. Offline it lays 10 pieces at the start and a batch of
// 10 more each time the gun closes in on the end of the road, and in "Level" mode it places the
// goal at the level's road length.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/NetCallbacks.h"

namespace vh {

class SpawnRoad : public Component, public NetCallbacks {
public:
    // Pieces laid per batch.
    static constexpr int kBatch = 10;
    // Pieces of an online road, laid at once by the master client.
    static constexpr int kOnlinePieces = 100;

    // The road piece template.
    std::string roadPiece;
    // Where the first piece goes.
    Vector3 firstPosition;
    // Position of the last piece laid.
    Vector3 lastPosition;
    // The goal template; its own stored x and y are used.
    std::string goalObject;
    // The gun's transform; taken from the main gun when empty.
    Ref<Transform> player;
    // Step of the yaw pattern for the next piece, 0..2.
    int level2 = 1;
    // True until the goal has been placed.
    bool onceTime = true;
    // Armed once the gun is 3 or more units from the end of the road; a batch needs it.
    bool onceTime1 = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Online, the master client lays the whole road and its goal as room objects.
    void OnJoinedRoom() override;

    // The local y scale of height choice 0..4.
    static float Height(int index);
    // The yaw of a pattern step 0..2, degrees.
    static float Yaw(int step);

private:
    // Whether the stored offline mode is "Level", read as the scene starts.
    bool levelMode = false;

    // The first piece of a course: at firstPosition, height 0.8.
    void LayFirstPiece();
    // One more piece a random gap beyond the last, its height drawn from the first
    // `heightChoices` heights.
    void LayPiece(int heightChoices);
    // Scale, yaw, pattern step and lastPosition of a piece just spawned at `position`.
    void Finish(GameObject* piece, Vector3 position, float height);
    void LayBatch();
    // Spawns a piece: offline in this scene, online as a room object.
    Ref<GameObject> SpawnPiece(Vector3 position);
    void PlaceGoal();
};

}  // namespace vh
