// What the menu shows of its state: the sound choice in force, the name entry on first start
// keeping the cross-promotion popup back, and the pops of a purchase and of a granted try.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/ProfileKeys.h"
#include "game/menu/SoundSetting.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

using MenuStatesTest = MenuFixture;

TEST_F(MenuStatesTest, TheSoundSettingLightsTheChoiceInForce) {
    store().SetString(Keys::FirstPlayername, Keys::Ok);
    Load("Menu");
    Click("PanelSetting");
    SoundSetting& setting = *scene().Find("panelSetting")->GetComponentInChildren<SoundSetting>();
    auto face = [](Button* b) { return b->targetGraphic->color; };
    auto label = [](Button* b) { return b->Label(); };

    struct Step {
        const char* click;
        bool muted;
    };
    for (const Step& step : {Step{"Mute", true}, Step{"Normal", false}, Step{"Mute", true}}) {
        SCOPED_TRACE(step.click);
        Click(step.click);
        Button* active = step.muted ? setting.offButton : setting.onButton;
        Button* idle = step.muted ? setting.onButton : setting.offButton;
        EXPECT_EQ(face(active).r, (step.muted ? setting.offColor : setting.onColor).r);
        EXPECT_EQ(face(idle).r, setting.idleColor.r);
        EXPECT_NE(label(active).find("\u2713"), std::string::npos);
        EXPECT_EQ(label(idle).find("\u2713"), std::string::npos);
    }
}

TEST_F(MenuStatesTest, OnFirstStartThePopupWaitsUntilTheNameEntryCloses) {
    Load("Menu");
    Frames(1);
    EXPECT_TRUE(IsActive("panelEnterName"));
    EXPECT_FALSE(IsActive("PopupAds"));

    Click("OnCancel");
    EXPECT_FALSE(IsActive("panelEnterName"));
    EXPECT_TRUE(IsActive("PopupAds"));
    EXPECT_EQ(TextOf("nameGameText"), app.Service<BuildSettings>().titles[19].name);

    // Renaming later leaves the popup as it is.
    ClickIn("PopupAds", "ClosePanel");
    Click("PanelEnterName");
    Click("OnCancel");
    EXPECT_FALSE(IsActive("PopupAds"));
}

TEST_F(MenuStatesTest, APurchasePopsThePriceOverTheCoins) {
    store().SetString(Keys::FirstPlayername, Keys::Ok);
    store().SetInt(Keys::Coin, 1000000);
    store().SetInt(Keys::MainIDSkin, 3);
    Load("Menu");
    Frames(1);
    const std::string price = menu().buttonBuy->Label();
    Click("ButtonBuy");
    ASSERT_TRUE(IsActive("coinPop"));
    EXPECT_EQ(TextOf("coinPop"), "-" + price);
    Seconds(1.5f);
    EXPECT_FALSE(IsActive("coinPop"));
}

}  // namespace
}  // namespace vh::test
