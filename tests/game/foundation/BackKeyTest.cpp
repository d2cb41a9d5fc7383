// The back key on every screen: whatever panel it opens is drawn over everything else, so that a
// tap on that panel's button reaches that button, whichever panel was showing before.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

struct Case {
    const char* name;
    // Brings the screen to the panel the back key is pressed over.
    std::function<void(class BackKeyTest&)> reach;
    const char* shown;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BackKeyTest : public PlayFixture, public testing::WithParamInterface<Case> {
public:
    BackKeyTest() { app.clock.Set(12, 0, 0); }
    using PlayFixture::Click;
    using PlayFixture::Load;
    using PlayFixture::Play;
    using PlayFixture::store;

    // The panel drawn topmost at the centre of `button` (below the active object `panel`) is
    // that panel: the canvas would hand the tap to it.
    bool OnTop(const std::string& panel, const std::string& button) {
        GameObject* root = scene().Find(panel);
        if (!root) return false;
        for (Button* b : root->GetComponentsInChildren<Button>()) {
            if (b->gameObject().name != button) continue;
            Vector2 centre = b->GetComponent<RectTransform>()->ScreenRect().Center();
            Graphic* hit = CanvasSystem::HitTest(scene(), centre);
            return hit && hit->gameObject().GetComponentInParent<Button>() == b;
        }
        return false;
    }

    // A tap at the centre of `button` below `panel`, as a player's finger would land.
    void TapOn(const std::string& panel, const std::string& button) {
        for (Button* b : scene().Find(panel)->GetComponentsInChildren<Button>())
            if (b->gameObject().name == button) return Tap(b->GetComponent<RectTransform>()->ScreenRect().Center());
        ADD_FAILURE() << "no button " << button << " below " << panel;
    }

    // The menu once its fade-in is over (the fade takes the taps while it covers the screen).
    void Menu(bool named = true) {
        if (named) store().SetString(Keys::FirstPlayername, Keys::Ok);
        Load("Menu");
        Seconds(1.2f);
    }
    void EndRun(GameType type, const char* mode) {
        Play(type, mode).statusPlayer = Player::StatusPlayer::End;
        Frames(2);
    }
};

using MenuBackKey = BackKeyTest;
using GameplayBackKey = BackKeyTest;

// In the menu the key opens the exit panel over any other; its STAY closes it alone.
TEST_P(MenuBackKey, OpensTheExitPanelOnTopOfWhatShows) {
    const Case& c = GetParam();
    c.reach(*this);
    ASSERT_TRUE(IsActive(c.shown));
    Back();
    ASSERT_TRUE(IsActive("panelExitGame"));
    EXPECT_TRUE(OnTop("panelExitGame", "ClosePanel"));

    TapOn("panelExitGame", "ClosePanel");
    EXPECT_FALSE(IsActive("panelExitGame"));
    EXPECT_TRUE(IsActive(c.shown));
    EXPECT_FALSE(app.quitRequested);
}

INSTANTIATE_TEST_SUITE_P(
    EachPanel, MenuBackKey,
    testing::Values(
        Case{"Popup", [](BackKeyTest& t) { t.Menu(); }, "PopupAds"},
        Case{"NameEntry", [](BackKeyTest& t) { t.Menu(false); }, "panelEnterName"},
        Case{"Settings", [](BackKeyTest& t) { t.Menu(), t.Click("PanelSetting"); }, "panelSetting"},
        Case{"MoreGames", [](BackKeyTest& t) { t.Menu(), t.Click("PanelMoreGames"); }, "panelMoreGames"},
        Case{"Mode", [](BackKeyTest& t) { t.Menu(), t.Click("PanelModeGames"); }, "panelModeGame"},
        Case{"Levels", [](BackKeyTest& t) { t.Menu(), t.Click("PanelModeGames"), t.Click("PanelLevelMode"); },
             "panelLevelMode"},
        Case{"Rating",
             [](BackKeyTest& t) {
                 t.store().SetInt(Keys::CountRateGame, 6);
                 t.Menu();
             },
             "panelRateGame"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// In play the key opens the pause panel and stops time, over an end panel too; RESUME closes it
// and brings time back, and the end panel is still there.
TEST_P(GameplayBackKey, OpensThePausePanelOnTopOfWhatShows) {
    const Case& c = GetParam();
    c.reach(*this);
    ASSERT_TRUE(IsActive(c.shown));
    Back();
    ASSERT_TRUE(IsActive("pauseGamePanel"));
    EXPECT_EQ(app.time.timeScale, 0.0f);
    EXPECT_TRUE(OnTop("pauseGamePanel", "ResumeGame"));

    TapOn("pauseGamePanel", "ResumeGame");
    EXPECT_FALSE(IsActive("pauseGamePanel"));
    EXPECT_EQ(app.time.timeScale, 1.0f);
    EXPECT_TRUE(IsActive(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    EachScreen, GameplayBackKey,
    testing::Values(Case{"Playing", [](BackKeyTest& t) { t.Play(GameType::Racing1); }, "levelPanel"},
                    Case{"LevelEnd", [](BackKeyTest& t) { t.EndRun(GameType::Shoot, Keys::Level); },
                         "endGameLevelModePanel"},
                    Case{"EndlessEnd", [](BackKeyTest& t) { t.EndRun(GameType::Survival, Keys::Endless); },
                         "endGamePanel"},
                    Case{"ClimbEnd", [](BackKeyTest& t) { t.EndRun(GameType::Racing2, Keys::Level); },
                         "endGameLevelModePanel"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh::test
