#pragma once
// Keeps an endless strip of two background segments: a little over 5 seconds after a gun passed
// a trigger, the segment whose id is 0 moves to the far end of the other one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vh {

class ElementBackground;

class DynamicBackground2 : public Component {
public:
    // The segments; the leapfrog uses entries 0 and 1.
    std::vector<Ref<ElementBackground>> listEmelent;
    // Set by a trigger; while set, the move is pending.
    bool isHandle = false;
    // Seconds since isHandle was set.
    float time = 0;

    void Update() override;

private:
    // Moves `mover` to the z of the far-end marker of `other` and swaps their ids.
    static void Leapfrog(ElementBackground& mover, ElementBackground& other);
};

}  // namespace vh
