// The way in and around, played from a fresh profile by clicking the named buttons only.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

class MenuFlowTest : public MenuFixture {
protected:
    // Steps frames until the object `name` is active; false after `limit` frames.
    bool StepUntilActive(const std::string& name, int limit) {
        for (int i = 0; i < limit && !IsActive(name); ++i) app.Step();
        return IsActive(name);
    }
    // From the menu's main screen into an offline run of the selected game type.
    void EnterOffline(const std::string& modeButton) {
        Click("PanelModeGames");
        if (modeButton == "EnterGameplayOffline0") Click("PanelLevelMode");
        Click(modeButton);
    }
};

TEST_F(MenuFlowTest, FromTheSplashThroughARunAndBackToTheMenu) {
    // Splash, then the menu of a fresh profile with the name panel open.
    app.LoadScene(app.SceneName(0));
    ASSERT_EQ(scene().name(), "Splash");
    ASSERT_TRUE(StepUntilScene("Menu", 300));
    Seconds(1.1f);
    EXPECT_TRUE(IsActive("panelEnterName"));
    EXPECT_EQ(store().GetString("Skin0"), "OK");
    EXPECT_EQ(TextOf("eloText"), "ELO: 1000[+0]");

    // The name is skipped, the popup closed, the game type cycled once round.
    Click("OnCancel");
    EXPECT_FALSE(IsActive("panelEnterName"));
    ClickIn("PopupAds", "ClosePanel");
    for (const char* name : {"RACING 1", "SURVIVAL", "RACING 2", "SHOOT"}) {
        Click("ChangeTypeGame");
        EXPECT_EQ(TextOf("nameTypeGame1"), name);
    }

    // Level 1 of SHOOT is chosen: the run starts.
    Click("PanelModeGames");
    Click("PanelLevelMode");
    EXPECT_TRUE(Click("Level1"));
    ASSERT_TRUE(StepUntilScene("Gameplay1", 120));
    EXPECT_EQ(store().GetString(Keys::OfflineMode), "Level");

    // Standing still, the gun lets the first target's shot through: the run ends. Retried five
    // times, that makes six finished runs.
    for (int run = 1; run <= 6; ++run) {
        ASSERT_TRUE(StepUntilActive("endGameLevelModePanel", 60 * 60)) << run;
        EXPECT_EQ(store().GetInt(Keys::CountRateGame), run);
        if (run < 6) {
            ClickIn("endGameLevelModePanel", "RestartGame");
            ASSERT_EQ(scene().name(), "Gameplay1");
        }
    }

    // Back to the menu, which remembers the player and, after more than five runs, asks for a
    // rating once.
    ClickIn("endGameLevelModePanel", "ExitGame");
    ASSERT_EQ(scene().name(), "Menu");
    Frames(1);
    EXPECT_FALSE(IsActive("panelEnterName"));
    EXPECT_EQ(TextOf("nameTypeGame1"), "SHOOT");
    EXPECT_EQ(app.time.timeScale, 1);
    EXPECT_TRUE(IsActive("panelRateGame"));
    EXPECT_EQ(store().GetInt(Keys::CountRateGame), 0);
    Click("LaterRateGame");
    EXPECT_FALSE(IsActive("panelRateGame"));
}

TEST_F(MenuFlowTest, EveryOfflineGameTypeCanBeEnteredInBothModesAndLeft) {
    store().SetString(Keys::FirstPlayername, "OK");
    Load("Menu");
    for (GameType typeGame : kGameTypes) {
        for (const char* mode : {"EnterGameplayOffline0", "EnterGameplayOffline1"}) {
            Seconds(1.1f);
            EnterOffline(mode);
            ASSERT_TRUE(StepUntilScene(OfflineScene(typeGame), 120)) << mode;
            EXPECT_EQ(store().GetString(Keys::OfflineMode), std::string(mode).back() == '0' ? "Level" : "Endless");
            Seconds(1.1f);
            Back();
            ASSERT_TRUE(IsActive("pauseGamePanel")) << DisplayName(typeGame) << mode;
            ClickIn("pauseGamePanel", "ExitGame");
            ASSERT_EQ(scene().name(), "Menu") << DisplayName(typeGame) << mode;
            EXPECT_EQ(app.time.timeScale, 1);
        }
        Click("ChangeTypeGame");
    }
}

}  // namespace
}  // namespace vh::test
