#pragma once
// A swinging obstacle: turns its yaw back and forth at `speed` degrees per second. The turn test
// reads the yaw in [0, 360), so the swing settles between 0 and 25 degrees.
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
    // The world yaw it last wrote, in [0, 360), and the part of the rotation that stays (pitch,
    // then roll), kept so that a frame turns the yaw without reading the angles back from the
    // rotation. They are read again when the world pose was changed from elsewhere since: by
    // another writer or by a parent that moved. The yaw is summed in double, where a frame's
    // float step adds without rounding, so the turns fall where the steps put them.
    double yaw = 0;
    Quaternion tilt;
    unsigned writtenVersion = 0;
    bool anglesKnown = false;
};

}  // namespace vh
