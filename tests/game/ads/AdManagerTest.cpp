#include "game/ads/AdManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/Ads.h"
#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/menu/Menu.h"
#include "tests/engine/ads/StepUntil.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {
namespace {


// A game whose ad network answers at once and shows each full-screen ad until the test watches
// it to the end or closes it, with the clock at 10:20:05. The scene "AdsOnly" holds nothing but
// the ad controller, as the first scene of a run does.
class AdManagerTest : public GameFixture {
protected:
    AdManagerTest() {
        LocalAdNetworkSettings settings;
        settings.latency = 0;
        settings.fillRate = 1.0;
        settings.autoComplete = false;
        auto local = std::make_shared<LocalAdNetwork>(settings);
        network = local.get();
        app.FindService<AdSystem>()->SetService(local);
        app.clock.Set(10, 20, 5);
        app.RegisterScene("AdsOnly", [](Scene& s) { AddAdManager(s); });
    }

    AdManager& ads() { return *AdManager::Instance(); }
    bool IsOk(const char* flag) { return store().GetString(flag) == Keys::Ok; }

    bool StepUntil(const std::function<bool()>& done) { return test::StepUntil(app, done); }

    // Loads the rewarded video and shows it; returns once its opening has reached the game.
    void ShowLoadedVideo() {
        ads().RequestRewardAdNormal();
        ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestRewardAds); }));
        ads().ShowRewardAdNormal();
        ASSERT_EQ(network->Presentation().showing, ShowingAd::RewardedVideo);
        ASSERT_TRUE(StepUntil([&] { return ads().isPaused; }));
    }

    // With no try of `skin` running and the carousel on it, shows a video for its try.
    void ShowVideoForATryOf(int skin) {
        store().SetInt(Keys::TimeIDTry(skin), -1);
        store().SetInt(Keys::VideoAdRewarded, 0);
        store().SetInt(Keys::MainIDSkin, skin);
        ShowLoadedVideo();
    }

    // Runs frames until every event the network raised so far has reached the game: it reports
    // in order, so once a load asked for now has answered, nothing raised before is on its way.
    void Settle() {
        auto probe = network->CreateBannerView("probe", AdSize{}, AdPosition::Bottom);
        bool answered = false;
        probe->onAdLoaded.Subscribe([&] { answered = true; });
        probe->onAdFailedToLoad.Subscribe([&](const AdError&) { answered = true; });
        probe->LoadAd(AdRequest::Builder().Build());
        ASSERT_TRUE(StepUntil([&] { return answered; }));
    }

    // Closes the ad on screen, as the player's close control does, until the game has heard.
    void CloseAndSettle() {
        network->CloseShowing();
        Settle();
    }

    int AdManagersInScene() {
        int count = 0;
        scene().ForEachObject([&](GameObject& o) { count += o.GetComponent<AdManager>() != nullptr; }, true);
        return count;
    }

    LocalAdNetwork* network = nullptr;
};

TEST_F(AdManagerTest, EveryRequestCarriesItsUnitIdFromTheBuildSettingsAndTheKeywordGame) {
    Load("AdsOnly");
    const BuildSettings& settings = app.Service<BuildSettings>();
    EXPECT_EQ(network->ApplicationId(), settings.adApplicationId);

    struct Case {
        const char* name;
        void (AdManager::*request)();
        AdFormat format;
        std::string unitId;
    };
    const Case cases[] = {
        {"banner", &AdManager::RequestBannerAd, AdFormat::Banner, settings.adBannerId},
        {"interstitial", &AdManager::RequestInterstitialAd, AdFormat::Interstitial, settings.adInterstitialId},
        {"rewarded video", &AdManager::RequestRewardAdNormal, AdFormat::RewardedVideo, settings.adRewardedId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (ads().*c.request)();
        ASSERT_FALSE(network->Requests().empty());
        const AdRequestRecord& record = network->Requests().back();
        EXPECT_EQ(record.format, c.format);
        EXPECT_FALSE(c.unitId.empty());
        EXPECT_EQ(record.unitId, c.unitId);
        EXPECT_EQ(record.keywords, std::vector<std::string>{"Game"});
    }
}

TEST_F(AdManagerTest, TheBannerShowsFullWidthAtTheBottomOnceLoadedAndANewRequestReplacesIt) {
    Load("AdsOnly");
    ads().RequestBannerAd();
    ASSERT_TRUE(StepUntil([&] { return network->Presentation().bannerVisible; }));
    const AdPresentation shown = network->Presentation();
    EXPECT_EQ(shown.bannerSize.width, AdSize::FullWidth);
    EXPECT_EQ(shown.bannerPosition, AdPosition::Bottom);

    // The old banner goes at once; the new one that fails to load leaves the bottom empty.
    network->SetLoadsFail(true);
    ads().RequestBannerAd();
    EXPECT_FALSE(network->Presentation().bannerVisible);
    Settle();
    EXPECT_FALSE(network->Presentation().bannerVisible);
}

TEST_F(AdManagerTest, TwoInterstitialRequestsInTheMinuteOfTheStartAreBothRefusedEvenWithOneLoaded) {
    Load("AdsOnly");
    ads().RequestInterstitialAd();
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestAds); }));

    ads().ShowInterstitialAd();
    Frames(1);
    ads().ShowInterstitialAd();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    EXPECT_TRUE(IsOk(Keys::RequestAds));

    // Once the clock's minute has moved on, the loaded interstitial shows and is used up.
    app.clock.Set(10, 21, 0);
    Frames(1);
    ads().ShowInterstitialAd();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    EXPECT_EQ(store().GetString(Keys::RequestAds), "");
    EXPECT_EQ(ads().firstTime, 21);
}

struct Spacing {
    const char* name;
    int startMinute;
    int maxTime;
    int showHour, showMinute;
    bool shown;
};

void PrintTo(const Spacing& spacing, std::ostream* out) { *out << spacing.name; }

class InterstitialSpacing : public AdManagerTest, public testing::WithParamInterface<Spacing> {};

TEST_P(InterstitialSpacing, ComparesMinuteOfHourValuesWithTheAuthoredSpacing) {
    const Spacing& c = GetParam();
    app.clock.Set(10, c.startMinute, 30);
    Load("AdsOnly");
    ads().maxTime = c.maxTime;
    ads().RequestInterstitialAd();
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestAds); }));
    app.clock.Set(c.showHour, c.showMinute, 30);
    Frames(1);

    ads().ShowInterstitialAd();
    EXPECT_EQ(network->Presentation().showing == ShowingAd::Interstitial, c.shown);
    EXPECT_EQ(IsOk(Keys::RequestAds), !c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterstitialSpacing,
                         testing::Values(Spacing{"SameMinute", 20, 1, 10, 20, false},
                                         Spacing{"NextMinute", 20, 1, 10, 21, true},
                                         Spacing{"AcrossTheHourCountsLarge", 59, 1, 11, 0, true},
                                         Spacing{"SameMinuteAnHourLater", 20, 1, 11, 20, false},
                                         Spacing{"ShortOfALongerSpacing", 20, 2, 10, 21, false},
                                         Spacing{"ALongerSpacingReached", 20, 2, 10, 22, true}),
                         [](const testing::TestParamInfo<Spacing>& info) { return info.param.name; });

TEST_F(AdManagerTest, AShownAdIsUsedUpAndEveryShowIsRefusedUntilTheNextLoad) {
    struct Case {
        const char* name;
        void (AdManager::*request)();
        void (AdManager::*show)();
        const char* flag;
        ShowingAd showing;
    };
    const Case cases[] = {
        {"interstitial", &AdManager::RequestInterstitialAd, &AdManager::ShowInterstitialAd, Keys::RequestAds,
         ShowingAd::Interstitial},
        {"rewarded video", &AdManager::RequestRewardAdNormal, &AdManager::ShowRewardAdNormal, Keys::RequestRewardAds,
         ShowingAd::RewardedVideo},
    };
    Load("AdsOnly");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto aMinuteLater = [&] {
            app.clock.Advance(60);
            Frames(1);
        };
        (ads().*c.request)();
        ASSERT_TRUE(StepUntil([&] { return IsOk(c.flag); }));
        aMinuteLater();
        (ads().*c.show)();
        EXPECT_EQ(network->Presentation().showing, c.showing);
        EXPECT_EQ(store().GetString(c.flag), "");
        CloseAndSettle();

        aMinuteLater();
        (ads().*c.show)();
        EXPECT_EQ(network->Presentation().showing, ShowingAd::None);

        (ads().*c.request)();
        ASSERT_TRUE(StepUntil([&] { return IsOk(c.flag); }));
        (ads().*c.show)();
        EXPECT_EQ(network->Presentation().showing, c.showing);
        CloseAndSettle();
    }
}

// The game is paused under the video, so the reward's second of play begins when it closes.
TEST_F(AdManagerTest, ASkinTryStartsASecondAfterTheRewardedVideoClosesAndTheRewardFlagLastsUntilThen) {
    Load("AdsOnly");
    ShowVideoForATryOf(7);
    // The countdown runs with the frames; at its end the video pays and waits to be closed.
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::SuccessLoadAds); }));
    EXPECT_TRUE(network->Presentation().rewardEarned);
    Seconds(2);
    EXPECT_EQ(store().GetInt(Keys::TimeIDTry(7)), -1);
    EXPECT_TRUE(IsOk(Keys::SuccessLoadAds));

    CloseAndSettle();
    EXPECT_EQ(store().GetString(Keys::SuccessLoadAds), "");
    const int closedAt = app.clock.SecondsOfDay();
    ASSERT_TRUE(StepUntil([&] { return store().GetInt(Keys::TimeIDTry(7)) != -1; }));
    EXPECT_GE(store().GetInt(Keys::TimeIDTry(7)), closedAt + 1);
    EXPECT_LE(store().GetInt(Keys::TimeIDTry(7)), app.clock.SecondsOfDay());
    // A new video is asked for at once, so the next try can follow.
    EXPECT_TRUE(StepUntil([&] { return IsOk(Keys::RequestRewardAds); }));
}

TEST_F(AdManagerTest, InTheMenuATryStartsForTheSkinShownWhenItIsGrantedNotWhenItWasAskedFor) {
    store().SetString(Keys::FirstPlayername, Keys::Ok);
    store().SetInt(Keys::MainIDSkin, 6);
    store().SetInt(Keys::TimeIDTry(6), -1);
    store().SetInt(Keys::TimeIDTry(7), -1);
    Load("Menu");
    Button& tryButton = *Menu::Instance()->buttonTry;
    ASSERT_TRUE(StepUntil([&] { return tryButton.interactable; }));

    ASSERT_TRUE(Click("ButtonTry"));
    ASSERT_EQ(network->Presentation().showing, ShowingAd::RewardedVideo);
    network->CompleteShowing();
    // The game hears the video close and resumes; within the second before the reward is paid,
    // the player swipes on to the next skin.
    app.Step();
    app.input.PressPointer({640, 400});
    app.Step();
    app.input.MovePointer({680, 400});
    app.Step();
    app.input.ReleasePointer();
    app.Step();
    ASSERT_EQ(store().GetInt(Keys::MainIDSkin), 7);

    ASSERT_TRUE(StepUntil([&] { return store().GetInt(Keys::TimeIDTry(7)) != -1; }));
    EXPECT_EQ(store().GetInt(Keys::TimeIDTry(6)), -1);
    EXPECT_EQ(TextOf("rewardPop"), "TRY STARTED!");
    Frames(1);
    EXPECT_NE(tryButton.transform().GetChild(0).gameObject().GetComponent<Text>()->text, "TRY");
}

TEST_F(AdManagerTest, ClosingARewardedVideoEarlyGrantsNothingAndLeavesTheRewardFlagEmpty) {
    Load("AdsOnly");
    ShowVideoForATryOf(7);
    Seconds(2);
    ASSERT_GT(network->Presentation().secondsLeft, 0.0f);

    CloseAndSettle();
    Seconds(2);
    EXPECT_EQ(store().GetString(Keys::SuccessLoadAds), "");
    EXPECT_EQ(store().GetInt(Keys::TimeIDTry(7)), -1);
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");
}

TEST_F(AdManagerTest, AFiveTimesRewardAfterAnOfflineRunOf12CoinsShows60AndAdds48Once) {
    Load("AdsOnly");
    store().SetInt(Keys::TypeGame, 1);
    store().SetString(Keys::OfflineMode, Keys::Level);
    Load("Gameplay2");
    GameManager& manager = *GameManager::Instance();
    ASSERT_TRUE(manager.mainPlayer);
    Player& gun = *manager.mainPlayer;
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestRewardAds); }));

    // The run ends 125 m along the road: 12 coins, paid into the profile and shown on the panel.
    gun.distance = 125;
    gun.SetEndGame();
    Frames(1);
    ASSERT_EQ(gun.coin, 12);
    ASSERT_EQ(store().GetInt(Keys::Coin), 12);
    ASSERT_EQ(TextOf("coinEndGameLevelModeText"), "12");

    ASSERT_TRUE(Click("WatchAdsX5Coin"));
    ASSERT_EQ(network->Presentation().showing, ShowingAd::RewardedVideo);
    network->CompleteShowing();
    ASSERT_TRUE(StepUntil([&] { return TextOf("coinEndGameLevelModeText") == "60"; }));
    Seconds(2);
    EXPECT_EQ(manager.coinEndGameText->text, "60");
    EXPECT_EQ(gun.coin, 60);
    EXPECT_EQ(store().GetInt(Keys::Coin), 60);

    // No new video is asked for: the panel's button has nothing more to pay.
    ASSERT_TRUE(Click("WatchAdsX5Coin"));
    Seconds(2);
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    EXPECT_EQ(store().GetInt(Keys::Coin), 60);
}

TEST_F(AdManagerTest, AdEventsActOnlyInTheAppsFrame) {
    Load("AdsOnly");
    ads().RequestRewardAdNormal();
    // No frame runs here: the load is answered, but nothing acts on it before the frame.
    ASSERT_EQ(network->PendingEvents(), 1u);
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");

    app.Step();
    EXPECT_EQ(network->PendingEvents(), 0u);
    EXPECT_TRUE(IsOk(Keys::RequestRewardAds));
}

TEST_F(AdManagerTest, AFailedLoadLeavesItsFlagEmptyAndTheNextRequestTriesAgain) {
    Load("AdsOnly");
    network->SetLoadsFail(true);
    ads().RequestInterstitialAd();
    ads().RequestRewardAdNormal();
    ASSERT_TRUE(StepUntil([&] {
        return app.log.Contains("interstitial failed to load") && app.log.Contains("rewarded video failed to load");
    }));
    EXPECT_EQ(store().GetString(Keys::RequestAds), "");
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");

    network->SetLoadsFail(false);
    ads().RequestInterstitialAd();
    ads().RequestRewardAdNormal();
    EXPECT_TRUE(StepUntil([&] { return IsOk(Keys::RequestAds) && IsOk(Keys::RequestRewardAds); }));
}

TEST_F(AdManagerTest, TheLoadFlagsNeverOutliveTheApplicationRun) {
    // Left over from a run that ended without quitting.
    store().SetString(Keys::RequestAds, Keys::Ok);
    store().SetString(Keys::RequestRewardAds, Keys::Ok);
    Load("AdsOnly");
    EXPECT_EQ(store().GetString(Keys::RequestAds), "");
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");

    ads().RequestInterstitialAd();
    ads().RequestRewardAdNormal();
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestAds) && IsOk(Keys::RequestRewardAds); }));
    app.Quit();
    EXPECT_EQ(store().GetString(Keys::RequestAds), "");
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");
}

TEST_F(AdManagerTest, TheFirstControllerSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    Load("AdsOnly");
    AdManager* first = &ads();
    ads().RequestRewardAdNormal();
    ASSERT_TRUE(StepUntil([&] { return IsOk(Keys::RequestRewardAds); }));

    Load("AdsOnly");
    Frames(1);
    EXPECT_EQ(&ads(), first);
    EXPECT_EQ(AdManagersInScene(), 1);
    // The copy cleared nothing: the video loaded before the load is still there to show.
    EXPECT_TRUE(IsOk(Keys::RequestRewardAds));
    ads().ShowRewardAdNormal();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::RewardedVideo);
}

TEST_F(AdManagerTest, StartPauseStopsTimeWhileTheVideoIsOnScreen) {
    Load("AdsOnly");
    ShowLoadedVideo();
    ads().StartPause();
    Frames(3);
    EXPECT_EQ(app.time.timeScale, 0.0f);

    CloseAndSettle();
    Frames(1);
    EXPECT_EQ(app.time.timeScale, 1.0f);

    app.Pause(true);
    EXPECT_TRUE(ads().isPaused);
    app.Pause(false);
    EXPECT_FALSE(ads().isPaused);
}

}  // namespace
}  // namespace vh::test
