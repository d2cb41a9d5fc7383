#pragma once
// The survival wave spawner: drops each wave of attackers at random points inside a box, one
// more attacker per wave up to 10, waits until every one of them is shot, pauses 2 seconds,
// heals the main gun and starts the next wave. Online it does nothing (the room manager only
// borrows its box to place the guns).
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class SpawnEnemy2 : public Component {
public:
    // The scene's spawner, set when it starts.
    static Ref<SpawnEnemy2>& Instance() { return InstanceOf<SpawnEnemy2>(); }

    // Attacker template names; entry i becomes available from wave i + 1 on.
    std::vector<std::string> listEnemy;
    // The spawn box, world units.
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    // The current wave number (the HUD shows "WAVE " and this number).
    int wave = 1;
    // Attackers in the current wave.
    int maxEnemy = 1;
    // Attackers of the current wave still alive; lowered by the gun's bullets.
    int countEnemy = 0;
    // Set when the next wave is due; cleared once it is spawned.
    bool onceTime = false;
    // Pause timer between waves, seconds.
    float time = 0;

    void Start() override;
    void Update() override;

    // The hp a cleared wave restores, by the new wave number.
    static int HealFor(int wave);

private:
    void SpawnWave();
};

}  // namespace vh
