/*
 * Brings a quality level into force along one path, Apply, which hands it to the engine, the label
 * and the post-processing. Start applies what the profile holds; SetQualityGraphic stores the next
 * level before applying it. Both read through StoredLevel, so an out-of-range entry becomes the
 * default first.
 */
#include "game/menu/SettingQuality.h"

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/render/PostProcess.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "engine/ui/Canvas.h"
#include "game/menu/Clicks.h"

namespace vh {

void SettingQuality::Start() {
    app().quality.targetFrameRate = kTargetFrameRate;
    ProfileStore& store = app().store();
    // The marker is stored together with the default, so later starts skip this block and keep the
    // player's choice.
    if (store.GetString(Keys::FirstQualityGraphic).empty()) {
        store.SetInt(Keys::QualityGraphic, kDefaultLevel);
        store.SetString(Keys::FirstQualityGraphic, Keys::Ok);
    }
    Apply(StoredLevel());
}

int SettingQuality::StoredLevel() {
    return app().store().GetIntInRange(Keys::QualityGraphic, 0, static_cast<int>(QualitySettings::names.size()) - 1,
                                       kDefaultLevel);
}

void SettingQuality::SetQualityGraphic() {
    ProfileStore& store = app().store();
    int level = StoredLevel() + 1;
    // With six level names, level 5 steps to 6 and wraps to 0.
    if (level >= static_cast<int>(QualitySettings::names.size())) level = 0;
    store.SetInt(Keys::QualityGraphic, level);
    Apply(level);
    PlayClickRight();
}

void SettingQuality::Apply(int level) {
    app().quality.SetQualityLevel(level);
    if (nameQualityText) nameQualityText->text = app().quality.LevelName();
    SwitchPostProcessing(level);
}

void SettingQuality::SwitchPostProcessing(int level) {
    Camera* camera = Camera::main();
    if (PostProcessLayer* layer = camera ? camera->GetComponent<PostProcessLayer>() : nullptr)
        layer->SetEnabled(level > 2);
    // Outside 3 to 5 the volume keeps its settings; for 0 to 2 the layer is already off.
    if (level < 3 || level > 5) return;

    // The scene's volume, also while it is switched off.
    PostProcessVolume* volume = nullptr;
    scene().ForEachObject([&](GameObject& o) {
        if (!volume) volume = o.GetComponent<PostProcessVolume>();
    });
    if (!volume) return;
    volume->SetEnabled(true);
    // Level 3 leaves these four effects off, 4 turns on bloom and vignette, 5 all four.
    volume->bloom.active = level >= 4;
    volume->vignette.active = level >= 4;
    volume->depthOfField.active = level == 5;
    volume->ambientOcclusion.active = level == 5;
}

}  // namespace vh
