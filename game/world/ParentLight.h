#pragma once
// Lets a light follow the object it was placed under without being its child: at creation it
// leaves its parent and from then on copies the parent's world position and rotation (not its
// scale). When the parent is gone the light stays where it was last placed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vh {

class ParentLight : public Component {
public:
    // The object it was placed under.
    Ref<Transform> parent;
    // Its own transform.
    Transform* myTransform = nullptr;

    void Awake() override;
    void Update() override;
};

}  // namespace vh
