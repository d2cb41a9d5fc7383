#pragma once
// One ammunition pickup of the climbing race: the gun that enters it gains one bullet.
#include "engine/core/Component.h"

namespace vh {

class BulletGameplay4 : public Component {
public:
    void OnTriggerEnter(Collider& other) override;

private:
    // Set once taken: a gun whose several colliders enter at once gains one bullet, not one per
    // collider, in the frame before the pickup is gone.
    bool taken = false;
};

}  // namespace vh
