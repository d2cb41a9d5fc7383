/*
 * Checks the graphics quality button and the sound buttons of the settings panel. The level runs
 * from 0 to 5, starts at 3 and moves up by one per click, going from 5 back to 0. Each level is
 * followed from the store to the engine's quality setting, the label, the camera's post-processing
 * layer and the effects of the scene's volume.
 */
#include "game/menu/SettingQuality.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/core/Camera.h"
#include "engine/render/PostProcess.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

class SettingQualityTest : public MenuFixture {
protected:
    void OpenSettings() {
        store().SetString(Keys::FirstPlayername, "OK");
        Load("Menu");
        Click("PanelSetting");
    }
    // The layer on the main camera and the effects in the volume are switched separately, so an
    // effect can be active in the volume while the layer is off.
    bool LayerOn() { return Camera::main()->GetComponent<PostProcessLayer>()->enabled(); }
    PostProcessVolume& Volume() { return *scene().Find("PostProcessVolume")->GetComponent<PostProcessVolume>(); }
    // Bloom, depth of field, vignette, ambient occlusion.
    std::array<bool, 4> Effects() {
        PostProcessVolume& v = Volume();
        return {v.bloom.active, v.depthOfField.active, v.vignette.active, v.ambientOcclusion.active};
    }
};

TEST_F(SettingQualityTest, FirstStartIsHighWithPostProcessingButNoEffects) {
    OpenSettings();
    EXPECT_EQ(store().GetInt(Keys::QualityGraphic), 3);
    EXPECT_EQ(store().GetString(Keys::FirstQualityGraphic), "OK");
    EXPECT_EQ(app.quality.level, 3);
    EXPECT_EQ(app.quality.targetFrameRate, 300);
    EXPECT_EQ(TextOf("nameQualityText"), "High");
    EXPECT_TRUE(LayerOn());
    EXPECT_TRUE(Volume().enabled());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(Effects(), (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(SettingQualityTest, EachLevelSwitchesItsEffects) {
    OpenSettings();
    struct Step {
        int level;
        const char* name;
        bool layer;
        std::array<bool, 4> effects;  // effects at levels 0-2 stay as the last level above left them
    };
    const std::array<bool, 4> all{true, true, true, true}, none{false, false, false, false};
    // The steps depend on each other and must stay in this order. The walk starts at level 3, so
    // the first click gives 4; after 5 it wraps to 0, where the effects of level 5 are still set
    // but the layer is off, and only level 3 clears them.
    for (Step s : {Step{4, "Very High", true, {true, false, true, false}}, Step{5, "Ultra", true, all},
                   Step{0, "Very Low", false, all}, Step{1, "Low", false, all}, Step{2, "Medium", false, all},
                   Step{3, "High", true, none}}) {
        // The count is taken before each press, so the last check of the loop sees exactly one
        // more.
        int clicks = Clicks();
        Click("SetQualityGraphic");
        EXPECT_EQ(store().GetInt(Keys::QualityGraphic), s.level);
        EXPECT_EQ(app.quality.level, s.level);
        EXPECT_EQ(TextOf("nameQualityText"), s.name);
        EXPECT_EQ(LayerOn(), s.layer) << s.level;
        EXPECT_EQ(Effects(), s.effects) << s.level;
        EXPECT_EQ(Clicks(), clicks + 1);
    }
}

TEST_F(SettingQualityTest, TheStoredLevelIsAppliedWhenTheMenuStarts) {
    // The marker goes with the level: a first start would store 3 in place of the 1 set here.
    store().SetString(Keys::FirstQualityGraphic, "OK");
    store().SetInt(Keys::QualityGraphic, 1);
    OpenSettings();
    EXPECT_EQ(app.quality.level, 1);
    EXPECT_EQ(TextOf("nameQualityText"), "Low");
    EXPECT_FALSE(LayerOn());
}

TEST_F(SettingQualityTest, AStoredLevelOutsideTheListReadsAsTheDefault) {
    // One value above the range and one below it. Both read as level 3, so the next click stores 4
    // rather than 8 or 0.
    for (int stored : {7, -1}) {
        SCOPED_TRACE(stored);
        store().SetString(Keys::FirstQualityGraphic, "OK");
        store().SetInt(Keys::QualityGraphic, stored);
        OpenSettings();
        EXPECT_TRUE(LayerOn());
        EXPECT_EQ(Effects(), (std::array<bool, 4>{false, false, false, false}));
        Click("SetQualityGraphic");
        EXPECT_EQ(store().GetInt(Keys::QualityGraphic), 4);
    }
}

TEST_F(SettingQualityTest, SoundButtonsMuteAndRestoreTheSurvivingSoundManager) {
    OpenSettings();
    // Back to the menu: the scene's own sound manager removes itself, the first one stays.
    Load("Menu");
    // One frame passes so that the second manager is gone before the buttons look for the one to
    // mute.
    Frames(1);
    Click("PanelSetting");
    Click("Mute");
    EXPECT_TRUE(SoundManager::Instance()->audioSource->mute);
    Click("Normal");
    EXPECT_FALSE(SoundManager::Instance()->audioSource->mute);
}

}  // namespace
}  // namespace vh::test
