#pragma once
// Keeps an object at a fixed z offset from the main gun: it follows the gun along z and keeps its
// own x and y.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Wall : public Component {
public:
    // Its own transform.
    Transform* myTransfrom = nullptr;
    // The gun's position and its own when it first saw the gun.
    Vector3 firstPositionPlayer;
    Vector3 firstPositionWall;
    // How far the gun has moved along z since then.
    float deltaZ = 0;
    // True until the first positions are taken.
    bool onceTime = true;

    void Update() override;
};

}  // namespace vh
