#pragma once
// A smoothed frame-rate label: "FPS: " and the frame rate of the smoothed frame time.
#include "engine/core/Component.h"

namespace vh {

class Text;

class ShowFPS : public Component {
public:
    Text* fpsText = nullptr;
    // The smoothed frame time, seconds.
    float deltaTime = 0;

    void Update() override;
};

}  // namespace vh
