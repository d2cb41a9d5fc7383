/*
 * Shifts the wall in z by as much as the main gun has moved since the first update that found it;
 * x and y are left alone.
 */
#include "game/world/Wall.h"

#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

void Wall::Update() {
    auto& manager = GameManager::Instance();
    if (!manager || !manager->mainPlayer) return;
    Vector3 gun = manager->mainPlayer->transform().position();
    if (onceTime) {
        myTransfrom = &transform();
        firstPositionPlayer = gun;
        firstPositionWall = myTransfrom->position();
        onceTime = false;
    }
    // A gun that went from z 5 to 2 gives -3, so a wall from 10 stands at 7.
    deltaZ = gun.z - firstPositionPlayer.z;
    Vector3 p = myTransfrom->position();
    myTransfrom->SetPosition({p.x, p.y, firstPositionWall.z + deltaZ});
}

}  // namespace vh
