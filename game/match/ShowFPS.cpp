#include "game/match/ShowFPS.h"

#include <cmath>
#include <string>

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DisplayText.h"

namespace vh {

void ShowFPS::Update() {
    deltaTime += (app().time.unscaledDeltaTime - deltaTime) * 0.1f;
    if (deltaTime <= 0) return;
    SetText(fpsText, "FPS: " + std::to_string(static_cast<long>(std::ceil(1 / deltaTime))));
}

}  // namespace vh
