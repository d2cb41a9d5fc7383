#pragma once
// The race markers of an online race: this player's gun and the opponent's slide along a track
// bar with the distance they made.
#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class Player;
class RectTransform;

class Progress : public Component {
public:
    // Marker positions at the start and at the end of the road, reference pixels (authored).
    float minPosX = 0, maxPosX = 0;
    RectTransform* playerRect = nullptr;
    RectTransform* enemyRect = nullptr;
    // The guns have not been looked up yet.
    bool onceTimeSetup = true;
    Ref<Player> player;
    Ref<Player> enemy;
    // The road length, copied from the match controller.
    float roadDistance = 0;
    // The marker position being written.
    float x = 0, y = 0;

    void Update() override;

private:
    void Place(RectTransform* marker, const Ref<Player>& gun);
};

}  // namespace vh
