/*
 * Turns a collider entering the volume into a flag on the gun two levels above it; the volume's
 * type picks the flag.
 */
#include "game/match/TriggerCamera.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/gun/Player.h"

namespace vh {

void TriggerCamera::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Transform* parent = other.transform().parent();
    // A collider with too few parents ends as a null gun and is ignored.
    Transform* root = parent ? parent->parent() : nullptr;
    Player* gun = root ? root->gameObject().GetComponent<Player>() : nullptr;
    if (!gun) return;
    if (type == Type::LEFT) gun->onceTimeLeft = true;
    else gun->onceTimeRight = true;
}

}  // namespace vh
