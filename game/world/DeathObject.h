#pragma once
// A hazard: a gun that touches it ends its run.
#include "engine/core/Component.h"

namespace vh {

class DeathObject : public Component {
public:
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace vh
