/*
 * Steps the opening scene by chosen times and checks its fade and its change to the menu. The
 * background goes from white to black and back while the logo appears, and the picture then holds
 * until 3.5 seconds have passed.
 */
#include "game/menu/BackgroundLogo.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

class SplashTest : public MenuFixture {
protected:
    // Starts the game as it starts: with the first scene of the build order.
    void StartGame() { app.LoadScene(app.SceneName(0)); }
    BackgroundLogo& splash() { return *scene().Find("BackgroundLogo")->GetComponent<BackgroundLogo>(); }
};

TEST_F(SplashTest, TheSplashIsTheFirstSceneAndFadesBackgroundAndLogo) {
    struct Case {
        float at;      // seconds since the splash started
        float grey;    // of the background
        float logo;    // opacity of the logo
    };
    StartGame();
    ASSERT_EQ(scene().name(), "Splash");
    float now = 0;
    // Black is reached after 0.25 seconds, and the return takes 1.5 more: at 1.0 it is (1.0 -
    // 0.25) / 1.5 = 0.5, the same as the logo's opacity.
    for (Case c : {Case{0, 1, 0}, Case{0.125f, 0.5f, 0}, Case{0.25f, 0, 0}, Case{1.0f, 0.5f, 0.5f}, Case{1.75f, 1, 1},
                   Case{3.5f, 1, 1}}) {
        // Step takes the time since the last case. The times are exact in binary, so no rounding
        // error builds up.
        app.Step(c.at - now);
        now = c.at;
        EXPECT_FLOAT_EQ(splash().background->color.r, c.grey) << c.at;
        EXPECT_FLOAT_EQ(splash().background->color.b, c.grey) << c.at;
        EXPECT_FLOAT_EQ(splash().background->color.a, 1) << c.at;
        EXPECT_FLOAT_EQ(splash().logo->color.a, c.logo) << c.at;
        EXPECT_EQ(splash().color, splash().background->color);
    }
    EXPECT_EQ(scene().name(), "Splash");
}

TEST_F(SplashTest, TheMenuLoadsOnTheFirstFrameAfterThreeAndAHalfSeconds) {
    StartGame();
    app.Step(3.5f);
    EXPECT_EQ(scene().name(), "Splash");
    // Exactly 3.5 seconds still belong to the splash; the time has to be greater.
    app.Step(0.001f);
    EXPECT_EQ(scene().name(), "Menu");
}

TEST_F(SplashTest, TheSplashCountsScaledTime) {
    StartGame();
    app.time.timeScale = 0;
    // Five seconds would be enough to load the menu if the stopped time scale were ignored.
    app.StepSeconds(5);
    EXPECT_EQ(scene().name(), "Splash");
    app.time.timeScale = 1;
    app.StepSeconds(3.6f);
    EXPECT_EQ(scene().name(), "Menu");
}

}  // namespace
}  // namespace vh::test
