#include "game/world/ParentBullet.h"

#include "engine/core/Scene.h"
#include "game/foundation/GameType.h"

namespace vh {

void ParentBullet::Awake() { myTransform = &transform(); }

void ParentBullet::Update() {
    if (myTransform->childCount() > 0) return;
    if (!IsOnlineScene(scene().name())) scene().Destroy(gameObject());
}

}  // namespace vh
