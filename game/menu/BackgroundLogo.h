#pragma once
// The start-up splash: the background goes from white to black within a quarter second, then
// back to white over 1.5 seconds while the logo fades in; at 3.5 seconds the menu loads.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Image;

class BackgroundLogo : public Component {
public:
    Image* background = nullptr;
    Image* logo = nullptr;
    // Scaled seconds since the scene started.
    float time = 0;
    // The last grey given to the background.
    Color color;

    void Update() override;

    // When the background is black and the logo starts to appear, how long the fade-in takes,
    // and when the menu loads, seconds.
    static constexpr float kBlackAt = 0.25f;
    static constexpr float kFadeIn = 1.5f;
    static constexpr float kMenuAt = 3.5f;
};

}  // namespace vh
