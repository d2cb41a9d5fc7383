#pragma once
// Removes what the racing gun leaves behind: offline, once the object lies more than 2 units
// behind the main gun along its travel toward -z.
#include "engine/core/Component.h"

namespace vh {

class DestroyObject : public Component {
public:
    // Its own transform.
    Transform* myTransform = nullptr;

    void Awake() override;
    void Update() override;
};

}  // namespace vh
