#pragma once
// A swinging obstacle: turns its yaw back and forth at `speed` degrees per second. The turn test
// reads the yaw back in [0, 360), so the swing settles between 0 and 25 degrees.
#include "engine/core/Component.h"

namespace vh {

class ObjectRotation : public Component {
public:
    // The current swing direction.
    enum class TypeRotation { Right = 0, Left = 1 };

    // Swing speed, degrees per second.
    float speed = 1;
    TypeRotation typeRotation = TypeRotation::Right;

    void Update() override;
};

}  // namespace vh
