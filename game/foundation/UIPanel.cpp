/*
 * Closes a panel and lets a stopped game run again.
 */
#include "game/foundation/UIPanel.h"

#include "game/foundation/SceneTransition.h"
#include "game/foundation/SoundManager.h"

namespace vh {

void UIPanel::ClosePanel() {
    // Started before the object is hidden, while the component can still run it.
    StartRoutine(ReturnTimeScaleNormal());
    gameObject().SetActive(false);
    if (auto& sound = SoundManager::Instance()) sound->PlayClickRight();
}

Routine UIPanel::ReturnTimeScaleNormal() { return RestoreTimeScale(app()); }

}  // namespace vh
