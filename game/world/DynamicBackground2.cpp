/*
 * Waits out a delay while isHandle is set, then moves the segment with id 0 past the other one,
 * swaps their ids and clears the flag, so each trigger yields at most one move.
 */
#include "game/world/DynamicBackground2.h"

#include "engine/core/App.h"
#include "game/world/ElementBackground.h"

namespace vh {

void DynamicBackground2::Update() {
    if (!isHandle) {
        time = 0;
        return;
    }
    time += app().time.deltaTime;
    if (time <= 5) return;
    int next = -1;
    for (size_t i = 0; i < listEmelent.size(); ++i)
        if (listEmelent[i] && listEmelent[i]->id == 0) {
            next = static_cast<int>(i);
            break;
        }
    if (listEmelent.size() >= 2 && listEmelent[0] && listEmelent[1]) {
        // With ids 0 and 1, entry 0 moves and becomes 1; the next run therefore picks entry 1.
        if (next == 0) Leapfrog(*listEmelent[0], *listEmelent[1]);
        else if (next == 1) Leapfrog(*listEmelent[1], *listEmelent[0]);
    }
    isHandle = false;
}

void DynamicBackground2::Leapfrog(ElementBackground& mover, ElementBackground& other) {
    Transform& t = mover.transform();
    Vector3 p = t.position();
    t.SetPosition({p.x, p.y, other.transform().GetChild(2).position().z});
    mover.id = 1;
    other.id = 0;
}

}  // namespace vh
