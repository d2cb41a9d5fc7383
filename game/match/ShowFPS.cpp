#include "game/match/ShowFPS.h"

#include <cmath>
#include <string>

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DisplayText.h"

namespace vh {

namespace {
constexpr float kWholeTolerance = 1e-3f;
}  // namespace

void ShowFPS::Update() {
    deltaTime += (app().time.unscaledDeltaTime - deltaTime) * 0.1f;
    if (deltaTime <= 0) return;
    // The smoothed frame time closes on a steady frame time from below and stops a rounding
    // step short of it: within a thousandth a rate counts as the whole number it reaches.
    SetText(fpsText, "FPS: " + std::to_string(static_cast<long>(std::ceil(1 / deltaTime - kWholeTolerance))));
}

}  // namespace vh
