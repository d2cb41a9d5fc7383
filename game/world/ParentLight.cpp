/*
 * Awake stores the parent before detaching, because the link is gone afterwards; Update then
 * copies that object's pose.
 */
#include "game/world/ParentLight.h"

#include "engine/core/Transform.h"

namespace vh {

void ParentLight::Awake() {
    myTransform = &transform();
    parent = myTransform->parent();
    myTransform->SetParent(nullptr, true);
}

void ParentLight::Update() {
    if (parent) myTransform->SetPositionAndRotation(parent->position(), parent->rotation());
}

}  // namespace vh
