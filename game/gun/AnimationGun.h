#pragma once
// Plays the gun's fire animations: one animator state per skin tier.
#include "engine/core/Component.h"

namespace vh {

class Animator;

class AnimationGun : public Component {
public:
    // The animator on the same object (found at creation).
    Animator* animator = nullptr;

    void Awake() override;

    // Play "Fire", "Fire2", "Fire3" and "Fire4" on layer 0 from the beginning.
    void AnimationFire1();
    void AnimationFire2();
    void AnimationFire3();
    void AnimationFire4();

private:
    void Play(const char* state);
};

}  // namespace vh
