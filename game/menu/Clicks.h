#pragma once
// The interface clicks of the menu's operations and the sound of coins spent or won, through the application's sound manager (none
// in a scene without one).
#include "game/foundation/SoundManager.h"

namespace vh {

inline void PlayClickRight() {
    if (auto& sound = SoundManager::Instance()) sound->PlayClickRight();
}

inline void PlayClickWrong() {
    if (auto& sound = SoundManager::Instance()) sound->PlayClickWrong();
}

// The coin sound that goes with a purchase or a granted reward.
inline void PlaySoundCoin() {
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

}  // namespace vh
