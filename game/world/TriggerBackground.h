#pragma once
// A trigger volume that asks its DynamicBackground2 for a leapfrog when a gun passes through.
#include "engine/core/Component.h"

namespace vh {

class DynamicBackground2;

class TriggerBackground : public Component {
public:
    // The strip it drives.
    DynamicBackground2* dynamicBackground2 = nullptr;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vh
