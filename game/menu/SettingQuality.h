#pragma once
// Applies the stored graphics-quality level when the scene starts, steps it from the settings
// panel, and switches the camera's post-processing layer and the scene's volume with it.
#include "engine/core/Component.h"

namespace vh {

class Text;

class SettingQuality : public Component {
public:
    // Shows the level's name; may be absent.
    Text* nameQualityText = nullptr;

    void Start() override;
    // Steps to the next quality level (after the last: the first).
    void SetQualityGraphic();

    // The frame rate asked of the engine.
    static constexpr int kTargetFrameRate = 300;
    // The level of a fresh profile, and of one whose stored level is not a level.
    static constexpr int kDefaultLevel = 3;

private:
    // "QualityGraphic" within the engine's levels, else the default.
    int StoredLevel();
    void Apply(int level);
    // Switches the post-processing of the scene's main camera and volume for `level`.
    void SwitchPostProcessing(int level);
};

}  // namespace vh
