#pragma once
// A trigger volume along a race track: a gun passing through it is asked to change lane.
#include "engine/core/Component.h"

namespace vh {

class TriggerCamera : public Component {
public:
    enum class Type : int { LEFT = 0, RIGHT = 1 };

    Type type = Type::LEFT;

    // A collider tagged "Player" raises the lane request of its gun (the collider's parent's parent).
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vh
