#pragma once
// Routes the primary pointer to the canvas: a press on a button that is released on the same
// button clicks it; a press on an input field focuses it.
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace vh {

class Button;
class InputField;
class Graphic;
class App;

class CanvasSystem : public EngineSystem {
public:
    void BeforeUpdate(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;
    // The topmost raycast target at a screen point, or null.
    static Graphic* HitTest(Scene& scene, Vector2 screenPoint);
    // True when the pointer went down over a canvas graphic in this frame.
    bool pointerOverCanvas = false;

private:
    Ref<Button> pressedButton;
};

}  // namespace vh
