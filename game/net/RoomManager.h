#pragma once
// The room's start slots and the guns that took them.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Player;

class RoomManager : public Component {
public:
    static Ref<RoomManager>& Instance() { return InstanceOf<RoomManager>(); }

    // Slot i's start position.
    std::vector<Vector3> startPositionPlayer;
    // Slot i's gun; empty entries hold nothing or a destroyed gun.
    std::vector<Ref<Player>> listPlayer;
    // Guns present, counted while waiting.
    int countPlayer = 0;
    // This client's start slot.
    int currentID = 0;

    void Awake() override { Instance() = this; }
};

}  // namespace vh
