#include "game/world/TriggerBackground.h"

#include "engine/core/App.h"
#include "engine/physics/Collider.h"
#include "game/gun/Player.h"
#include "game/world/DynamicBackground2.h"

namespace vh {

void TriggerBackground::OnTriggerEnter(Collider& other) {
    app().log.Info(other.gameObject().name);
    // Any gun: its colliders sit two levels below the root that carries the Player.
    Transform* parent = other.transform().parent();
    Transform* root = parent ? parent->parent() : nullptr;
    if (root && root->gameObject().GetComponent<Player>() && dynamicBackground2)
        dynamicBackground2->isHandle = true;
}

}  // namespace vh
