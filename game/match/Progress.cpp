/*
 * Moves two markers along a bar in proportion to the distance each gun has made, while an online
 * match is playing. The first such frame only finds the guns and copies the road length; placing
 * starts on the next one.
 */
#include "game/match/Progress.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

void Progress::Update() {
    auto& manager = GameManager::Instance();
    if (!manager || manager->statusNetwork != GameManager::StatusNetwork::Online ||
        manager->statusGame != GameManager::StatusGame::Playing)
        return;
    if (onceTimeSetup) {
        for (Player* gun : scene().FindObjectsOfType<Player>()) {
            if (gun->isMainPlayer) player = gun;
            else enemy = gun;
        }
        roadDistance = manager->roadDistance;
        onceTimeSetup = false;
        return;
    }
    Place(playerRect, player);
    Place(enemyRect, enemy);
}

void Progress::Place(RectTransform* marker, const Ref<Player>& gun) {
    if (!marker || !gun) return;
    // The bar's end stands for two units before the road's end: on a road of 102, a distance of 50
    // gives 50 / 100, the middle.
    x = Mathf::Lerp(minPosX, maxPosX, gun->distance / (roadDistance - 2));
    y = marker->anchoredPosition.y;
    marker->anchoredPosition = {x, y};
}

}  // namespace vh
