#pragma once
// The interface clicks of the menu's operations, through the application's sound manager (none
// in a scene without one).
#include "game/foundation/SoundManager.h"

namespace vh {

inline void PlayClickRight() {
    if (auto& sound = SoundManager::Instance()) sound->PlayClickRight();
}

inline void PlayClickWrong() {
    if (auto& sound = SoundManager::Instance()) sound->PlayClickWrong();
}

}  // namespace vh
