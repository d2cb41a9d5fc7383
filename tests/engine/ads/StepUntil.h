#pragma once
// Runs an App's frames until a condition holds, as the game does while the ad network answers.
// The network runs on the App's frame time, so a condition that holds at all holds within the
// bound of ten seconds of frames, at the same frame on every run.
#include <functional>

#include "engine/core/App.h"

namespace vh::test {

// True once `done` holds; false if it still does not after ten seconds of frames.
inline bool StepUntil(App& app, const std::function<bool()>& done) {
    const int limit = static_cast<int>(10.0f / app.options.frameTime);
    for (int frame = 0; !done(); ++frame) {
        if (frame >= limit) return false;
        app.Step();
    }
    return true;
}

}  // namespace vh::test
