#pragma once
// A group of ammunition pickups of the climbing race (the pickups are its children). It removes
// itself once its last pickup is taken.
#include "engine/core/Component.h"

namespace vh {

class ParentBullet : public Component {
public:
    // Its own transform.
    Transform* myTransform = nullptr;
    // Range from which the spawner draws the group's z (authored on the template).
    float minZ = 0;
    float maxZ = 0;
    // Index of the group's template in the ammunition spawner's list.
    int id = 0;

    void Awake() override;
    void Update() override;
};

}  // namespace vh
