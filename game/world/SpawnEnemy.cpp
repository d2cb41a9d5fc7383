/*
 * Each counted update advances two clocks, looks up the spawn interval for the elapsed time, and
 * then either spawns into currentPosition or looks for another slot. The lists for position,
 * scale, side and occupancy are all indexed by slot, so they must be equally long. Start sizes the
 * occupancy list the other methods rely on, and TrySpawn marks a slot taken and passes its number
 * to the target.
 */
#include "game/world/SpawnEnemy.h"

#include <algorithm>

#include "game/foundation/GameType.h"
#include "engine/net/NetService.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/Enemy.h"

namespace vh {

float SpawnEnemy::IntervalAfter(float timeGame) {
    struct Row {
        float below;
        float interval;
    };
    static constexpr Row rows[] = {{5, 2},  {10, 1.75f}, {20, 1.5f}, {30, 1.25f},
                                   {50, 1}, {70, 0.75f}, {90, 0.5f}};
    // The first row whose bound lies above the time wins, so the rows must stay in ascending
    // order. Exactly 5 seconds gives 1.75, and 90 or more falls through to 0.35.
    for (const Row& row : rows)
        if (timeGame < row.below) return row.interval;
    return 0.35f;
}

// Works like IntervalAfter with a faster table: 12 seconds gives 1 here against 1.5 offline, and
// the floor of 0.35 is reached at 40.
float SpawnEnemy::IntervalOnlineAfter(float timeGame) {
    struct Row {
        float below;
        float interval;
    };
    static constexpr Row rows[] = {{5, 1.5f}, {10, 1.25f}, {20, 1}, {30, 0.75f}, {40, 0.5f}};
    for (const Row& row : rows)
        if (timeGame < row.below) return row.interval;
    return 0.35f;
}

void SpawnEnemy::Start() {
    Instance() = this;
    online = IsOnlineScene(scene().name());
    listPositionActive.assign(listPositionSpawn.size(), false);
    currentPosition = app().random.Range(0, static_cast<int>(listPositionSpawn.size()));
}

void SpawnEnemy::Update() {
    // Both lists are drawn from and indexed below, so neither may be empty.
    if (listPositionSpawn.empty() || listEnemy.empty()) return;
    if (online) {
        // Online only the client whose own gun holds the turn spawns, while the match runs.
        auto& manager = GameManager::Instance();
        // Leaving here also stops both clocks, so online timeGame counts only the seconds of this
        // client's own turns.
        if (!manager || manager->statusGame != GameManager::StatusGame::Playing || !manager->mainPlayer ||
            !manager->mainPlayer->isMainPlayer || !manager->mainPlayer->isYourTurn)
            return;
    }
    float dt = app().time.deltaTime;
    timeGame += dt;
    maxTime = online ? IntervalOnlineAfter(timeGame) : IntervalAfter(timeGame);
    time += dt;
    // After a spawn the slot is taken, so the search for a new one begins on the next update.
    if (TrySpawn()) return;
    ChooseSlot();
}

bool SpawnEnemy::TrySpawn() {
    // The interval must be exceeded, not just reached. While the slot is taken, time keeps
    // growing, so a target can follow as soon as a free slot is chosen.
    if (time <= maxTime || listPositionActive[currentPosition]) return false;
    const std::string& name = listEnemy[app().random.Range(0, static_cast<int>(listEnemy.size()))];
    handleGO = online ? app().Service<NetService>().Spawn("Gameplay1/" + name, listPositionSpawn[currentPosition],
                                                    Quaternion::Identity())
                      : scene().Instantiate(name, listPositionSpawn[currentPosition], Quaternion::Identity());
    if (handleGO) {
        if (auto* enemy = handleGO->GetComponent<Enemy>()) {
            enemy->isMoveFromLeft = isMoveFromLeft[currentPosition];
            enemy->currentPosition = currentPosition;
            if (online) enemy->SetCurrentPositionAndIsMoveFromLeft_RPC(currentPosition, isMoveFromLeft[currentPosition]);
        }
        float s = listScale[currentPosition];
        handleGO->transform().SetLocalScale({s, s, s});
    }
    listPositionActive[currentPosition] = true;
    time = 0;
    return true;
}

void SpawnEnemy::ChooseSlot() {
    int slots = static_cast<int>(listPositionActive.size());
    // A free slot is kept as it is; only a taken one has the free ones counted and drawn from.
    if (currentPosition < slots && !listPositionActive[currentPosition]) return;
    // With no slot free, the drawing loop below would never end.
    if (std::count(listPositionActive.begin(), listPositionActive.end(), false) == 0) return;
    while (listPositionActive[currentPosition]) currentPosition = app().random.Range(0, slots);
}

}  // namespace vh
