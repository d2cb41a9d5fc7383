#include "game/world/DestroyObject.h"

#include "engine/core/Scene.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

void DestroyObject::Awake() {
    myTransform = &transform();
    // Online it never removes anything: nothing to do each frame.
    if (IsOnlineScene(scene().name())) SetUpdating(false);
}

void DestroyObject::Update() {
    auto& manager = GameManager::Instance();
    if (!manager || !manager->mainPlayer) return;
    if (manager->mainPlayer->transform().position().z - myTransform->position().z < -2)
        scene().Destroy(gameObject());
}

}  // namespace vh
