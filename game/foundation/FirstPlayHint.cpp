/*
 * Start decides from the stored key whether the hint appears; Update then scales both colours from
 * the alphas Start saved.
 */
#include "game/foundation/FirstPlayHint.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {

void FirstPlayHint::Start() {
    ProfileStore& store = app().store();
    const std::string key = Keys::FirstPlayHint(typeGame);
    const bool shown = !store.GetString(key).empty();
    if (strip) {
        strip->gameObject().SetActive(!shown);
        stripAlpha = strip->color.a;
    }
    if (hintText) textAlpha = hintText->color.a;
    if (!shown) store.SetString(key, Keys::Ok);
    // Update uses strip unchecked, so it must not run without one.
    SetEnabled(!shown && strip);
}

void FirstPlayHint::Update() {
    shownFor += app().time.deltaTime;
    // Holds 1 for `seconds`, then falls linearly: with 6 and 0.6, 6.3 s gives 0.5.
    const float left = 1 - Mathf::Clamp01((shownFor - seconds) / std::max(fadeSeconds, 0.001f));
    strip->color.a = stripAlpha * left;
    if (hintText) hintText->color.a = textAlpha * left;
    if (left <= 0) {
        strip->gameObject().SetActive(false);
        SetEnabled(false);
    }
}

}  // namespace vh
