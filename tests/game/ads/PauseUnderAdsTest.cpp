// A full-screen ad takes the screen as another app would: the game is paused under it and goes on
// from where it was when the ad closes, so no run is lost behind an ad.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/Transform.h"
#include "game/ads/AdManager.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/engine/ads/StepUntil.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

// Ads that answer at once and stay on screen until closed, as a player sees them; the clock at
// 10:20:05, moved on by more than a minute whenever an interstitial is to show.
class PauseUnderAdsTest : public PlayFixture {
protected:
    PauseUnderAdsTest() {
        LocalAdNetworkSettings settings;
        settings.latency = 0;
        auto local = std::make_shared<LocalAdNetwork>(settings);
        network = local.get();
        app.FindService<AdSystem>()->SetService(local);
        app.clock.Set(10, 20, 5);
        store().SetString(Keys::FirstPlayername, Keys::Ok);
    }

    // Waits for the scene's interstitial and lets more than a minute pass since the last one.
    void InterstitialReady() {
        ASSERT_TRUE(StepUntil(app, [&] { return store().GetString(Keys::RequestAds) == Keys::Ok; }));
        app.clock.Advance(70);
        Frames(1);
    }

    bool Showing(ShowingAd kind) { return network->Presentation().showing == kind; }

    LocalAdNetwork* network = nullptr;
};

TEST_F(PauseUnderAdsTest, AnInterstitialShownOnEnteringALevelLeavesTheGunInItsStartStateWhenItCloses) {
    Load("Menu");
    InterstitialReady();
    ASSERT_TRUE(Click("PanelModeGames"));
    ASSERT_TRUE(Click("PanelLevelMode"));
    ASSERT_TRUE(Click("Level1"));
    ASSERT_TRUE(Showing(ShowingAd::Interstitial));

    // The player looks at the ad for half a minute; the menu's fade into the level waits.
    Seconds(30);
    EXPECT_TRUE(app.paused());
    EXPECT_EQ(scene().name(), "Menu");

    network->CloseShowing();
    ASSERT_TRUE(StepUntil(app, [&] { return scene().name() == "Gameplay1"; }));
    Frames(1);
    Player& gun = Gun();
    EXPECT_FALSE(app.paused());
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing);
    EXPECT_EQ(gun.score, 0);
    const Vector3 at = gun.transform().position();
    const Vector3 start = gun.startPositionOnline1;
    EXPECT_NEAR(at.x, start.x, 1e-3f);
    EXPECT_NEAR(at.y, start.y, 1e-3f);
    EXPECT_NEAR(at.z, start.z, 1e-3f);
    EXPECT_FALSE(IsActive("endGameLevelModePanel"));
}

// The shooting targets fire back and the survival attackers close in: either would end a run
// left to itself for half a minute.
TEST_F(PauseUnderAdsTest, AnEndlessRunUnderAnInterstitialGoesOnFromWhereItWas) {
    for (GameType typeGame : {GameType::Shoot, GameType::Survival}) {
        SCOPED_TRACE(DisplayName(typeGame));
        Player& gun = Play(typeGame, Keys::Endless);
        InterstitialReady();
        Seconds(1);
        AdManager::Instance()->ShowInterstitialAd();
        ASSERT_TRUE(Showing(ShowingAd::Interstitial));
        Frames(1);
        const Vector3 at = gun.transform().position();
        const double gameTime = app.time.time;
        const int hp = gun.hp;

        Seconds(30);
        EXPECT_EQ(app.time.time, gameTime);
        EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing);
        EXPECT_EQ(gun.hp, hp);
        EXPECT_EQ(gun.transform().position().y, at.y);

        network->CloseShowing();
        Frames(2);
        EXPECT_FALSE(app.paused());
        EXPECT_GT(app.time.time, gameTime);
        EXPECT_FALSE(IsActive("endGamePanel"));
    }
}

TEST_F(PauseUnderAdsTest, TheResultPanelIsOnScreenWhenTheInterstitialAfterARunCloses) {
    Player& gun = Play(GameType::Shoot, Keys::Level);
    InterstitialReady();
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    ASSERT_TRUE(Showing(ShowingAd::Interstitial));
    Seconds(10);

    network->CloseShowing();
    Frames(1);
    EXPECT_FALSE(IsActive("AdInterstitial"));
    EXPECT_TRUE(IsActive("endGameLevelModePanel"));
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
}

}  // namespace
}  // namespace vh::test
