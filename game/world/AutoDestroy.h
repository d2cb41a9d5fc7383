#pragma once
// Removes its object a fixed time after creation (effects).
#include "engine/core/Component.h"

namespace vh {

class AutoDestroy : public Component {
public:
    // The object's lifetime, scaled seconds.
    float seconds = 0;

    void Awake() override;
};

}  // namespace vh
