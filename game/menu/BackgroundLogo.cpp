/*
 * Derives the splash colours each frame from the accumulated time alone, so a slow frame skips
 * ahead instead of stretching the fade.
 */
#include "game/menu/BackgroundLogo.h"

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameType.h"

namespace vh {

void BackgroundLogo::Update() {
    time += app().time.deltaTime;
    float logoAlpha;
    if (time > kBlackAt) {
        float x = Mathf::Clamp01((time - kBlackAt) / kFadeIn);
        color = {x, x, x, 1};
        logoAlpha = x;
    } else {
        // The factor 4 matches kBlackAt: at 0.125 s the grey is 0.5, at 0.25 s it is 0.
        float y = Mathf::Clamp01(1 - 4 * time);
        color = {y, y, y, 1};
        logoAlpha = 0;
    }
    if (background) background->color = color;
    if (logo) logo->color = Color::White(logoAlpha);
    if (time > kMenuAt) app().LoadScene(kMenuScene);
}

}  // namespace vh
