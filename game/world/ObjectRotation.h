#pragma once
// A swinging obstacle: turns its yaw back and forth at `speed` degrees per second. The turn test
// reads the yaw back in [0, 360), so the swing settles between 0 and 25 degrees.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class ObjectRotation : public Component {
public:
    // The current swing direction.
    enum class TypeRotation { Right = 0, Left = 1 };

    // Swing speed, degrees per second.
    float speed = 1;
    TypeRotation typeRotation = TypeRotation::Right;

    void Update() override;

private:
    // The world Euler angles read back after the last turn, and the transform's world version
    // then: while the version stands, the rotation is the one written, so the angles read back
    // from it now would be these. A change from elsewhere (another writer, a parent that moved)
    // has them read again.
    Vector3 angles;
    unsigned writtenVersion = 0;
    bool anglesKnown = false;
};

}  // namespace vh
