#pragma once
// Stacks the ammunition pickup groups of the climbing race upward along y: five groups once the
// gun exists, then one more whenever the gun climbs within 4.5 units of the top one, choosing
// later templates and wider spacing as the gun climbs. In "Level" mode it places the goal at the
// level's height.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/net/NetCallbacks.h"

namespace vh {

class Player;

class SpawnBullet : public Component, public NetCallbacks {
public:
    // Groups of an online climb, laid at once by the master client.
    static constexpr int kOnlineGroups = 70;

    // The scene's spawner, set at creation.
    static Ref<SpawnBullet>& Instance() { return InstanceOf<SpawnBullet>(); }

    // The gun's transform; taken from the main gun when empty.
    Ref<Transform> mainPlayer;
    // Reference point of the stack.
    Vector3 firstPosition;
    // Pickup group templates (at least 5); each carries a ParentBullet.
    std::vector<std::string> bullet;
    // The goal template; its own stored x and z are used.
    std::string goalObject;
    // Position reference of the top group; only y grows.
    Vector3 lastPosition;
    // The gun, read from mainPlayer.
    Ref<Player> player;
    // Difficulty step 1..7 from the gun's distance.
    int level = 1;
    // True until the first five groups are laid.
    bool onceTime = true;
    // True until the goal has been placed.
    bool onceTimeCreateGoal = true;

    void Awake() override;
    void Update() override;
    // Online, the master client lays the whole climb and its goal as room objects.
    void OnJoinedRoom() override;

    // On the master client, lays a group of template `id` again at this pose one second later;
    // elsewhere nothing.
    void InstantiateBullet_MasterClient(int id, Vector3 position, Vector3 rotation);
    Routine InstantiateBullet(int id, Vector3 position, Vector3 rotation);

    // The difficulty step of a climbed distance.
    static int LevelFor(float distance);

private:
    // Whether the stored offline mode is "Level", read as the scene starts.
    bool levelMode = false;

    struct Step {
        int firstTemplate;  // drawn uniformly from firstTemplate .. lastTemplate
        int lastTemplate;
        float rise;         // vertical step to the next group
    };
    static Step StepOf(int level);
    // Spawns template `index` at `position` tilted like every group, and draws its z.
    void SpawnGroup(int index, Vector3 position);
    // Online: a room object of template `index` at `position`, its z drawn and kept in the room.
    void SpawnGroupOnline(int index, Vector3 position);
    void PlaceGoal();
};

}  // namespace vh
