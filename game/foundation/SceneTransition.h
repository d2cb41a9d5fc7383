#pragma once
// The fades that cover scene changes and the routine that ends a pause. Fades tint a full-screen
// image black and measure unscaled time, so they also run while the time scale is 0.
#include <string>

#include "engine/core/Routine.h"

namespace vh {

class App;
class Image;

// Fades in from black over `time` unscaled seconds, then switches the image off.
Routine FadeIn(Image* image, float time);
// Fades out to black over `time` unscaled seconds; one frame after full black loads `nameScene`.
Routine FadeOutAndLoad(Image* image, float time, std::string nameScene);
// Each frame: ends once `app`'s time scale is 1, otherwise sets it to 1. Its first step runs when
// it is started, so the time scale is 1 from that moment.
Routine RestoreTimeScale(App& app);

}  // namespace vh
