#pragma once
// What a player sees and hears of a run's good moments: a "+1" over the score at each hit of a
// target or attacker and, offline, "NEW BEST!" and a sound when a run ends above the stored best,
// and the coins and a sound when the five-times video has paid. It follows the main gun and
// the profile, so the code that scores and pays need not know about it.
#include "engine/core/Component.h"

namespace vh {

class Pop;

class PlayFeedback : public Component {
public:
    // The pops over the score and over the end panels.
    Pop* hitPop = nullptr;
    Pop* endPop = nullptr;

    // Notes the stored best of this game type, which a run has to beat.
    void Start() override;
    void Update() override;

private:
    // The run's result in the measure the best is kept in (score or whole metres).
    float Result() const;

    float best = 0;
    int lastScore = 0;
    int lastCoin = 0;
    int framesEnded = 0;
};

}  // namespace vh
