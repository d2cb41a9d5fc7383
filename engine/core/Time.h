#pragma once
// The frame's clocks. Scaled time follows the global time scale; unscaled time does not.

namespace vh {

struct Time {
    float deltaTime = 0;            // scaled seconds of this frame (0 while the time scale is 0)
    float unscaledDeltaTime = 0;    // real seconds of this frame
    float timeScale = 1;            // global factor; outlives scene loads
    double time = 0;                // scaled seconds since the App started
    double unscaledTime = 0;        // real seconds since the App started
    double sceneLoadUnscaled = 0;   // unscaled time when the active scene loaded
    double sceneLoadScaled = 0;     // scaled time when the active scene loaded
    float fixedDeltaTime = 0.02f;   // the physics step
    float fixedAccumulator = 0;     // scaled time not yet consumed by fixed steps
    int maxFixedStepsPerFrame = 8;  // a long frame never runs more physics than this
    long frameCount = 0;
    bool inFixedStep = false;

    // Scaled seconds since the active scene loaded.
    float TimeSinceLevelLoad() const { return static_cast<float>(time - sceneLoadScaled); }
    float UnscaledSinceLevelLoad() const { return static_cast<float>(unscaledTime - sceneLoadUnscaled); }
};

}  // namespace vh
