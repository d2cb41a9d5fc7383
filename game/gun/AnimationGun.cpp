/*
 * Maps each fire call to an animator state; without an animator the calls do nothing.
 */
#include "game/gun/AnimationGun.h"

#include "engine/core/Animator.h"

namespace vh {

void AnimationGun::Awake() { animator = GetComponent<Animator>(); }

void AnimationGun::AnimationFire1() { Play("Fire"); }
void AnimationGun::AnimationFire2() { Play("Fire2"); }
void AnimationGun::AnimationFire3() { Play("Fire3"); }
void AnimationGun::AnimationFire4() { Play("Fire4"); }

void AnimationGun::Play(const char* state) {
    // Time 0 rewinds the state, so rapid shots restart it.
    if (animator) animator->Play(state, 0, 0.0f);
}

}  // namespace vh
