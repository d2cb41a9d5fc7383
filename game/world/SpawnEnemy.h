#pragma once
// The target spawner of the shooting game type: fills free spawn slots with targets at an
// interval that shortens as the match goes on. Disabled, it stops and no further targets come.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class SpawnEnemy : public Component {
public:
    // The scene's spawner, set when it starts.
    static Ref<SpawnEnemy>& Instance() { return InstanceOf<SpawnEnemy>(); }

    // Target templates; one is drawn for each spawn.
    std::vector<std::string> listEnemy;
    // Per slot: its world position, the uniform scale of its targets and the side they slide in from.
    std::vector<Vector3> listPositionSpawn;
    std::vector<float> listScale;
    std::vector<bool> isMoveFromLeft;
    // Per slot: whether a live target occupies it (built at start, all free).
    std::vector<bool> listPositionActive;
    // The slot the next target goes to.
    int currentPosition = 0;
    // Seconds since the last spawn.
    float time = 0;
    // The current spawn interval, seconds.
    float maxTime = 0;
    // Seconds the spawner has been counting.
    float timeGame = 0;
    // The target spawned last.
    Ref<GameObject> handleGO;

    void Start() override;
    void Update() override;

    // The offline spawn interval after `timeGame` seconds.
    static float IntervalAfter(float timeGame);
    // The online spawn interval after the turn holder has counted `timeGame` seconds.
    static float IntervalOnlineAfter(float timeGame);

private:
    // Whether its scene is played online, read as it starts.
    bool online = false;
    // Spawns into slot currentPosition when the interval has passed and it is free.
    bool TrySpawn();
    // Keeps currentPosition if free, else draws slots until a free one comes up.
    void ChooseSlot();
};

}  // namespace vh
