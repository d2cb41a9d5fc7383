/*
 * Polls the sound manager's mute state every frame and repaints both buttons from it, so a change
 * made elsewhere shows without a notification.
 */
#include "game/menu/SoundSetting.h"

#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/SoundManager.h"

namespace vh {

void SoundSetting::Update() {
    auto& sound = SoundManager::Instance();
    // Without a manager or an audio source the sound counts as not muted, and ON is lit.
    const bool muted = sound && sound->audioSource && sound->audioSource->mute;
    Light(onButton, !muted, onColor, idleColor, "ON");
    Light(offButton, muted, offColor, idleColor, "OFF");
}

void SoundSetting::Light(Button* button, bool active, Color activeColor, Color idle, const std::string& label) {
    if (!button) return;
    if (button->targetGraphic) button->targetGraphic->color = active ? activeColor : idle;
    if (button->transform().childCount() == 0) return;
    // The text is rebuilt from the plain label each time, so check marks cannot pile up.
    if (auto* text = button->transform().GetChild(0).gameObject().GetComponent<Text>())
        text->text = active ? "\u2713 " + label : label;
}

}  // namespace vh
