/*
 * Drives a LocalAdNetwork by hand: a test asks an ad object to load or show, moves time with
 * AdvanceTime, and calls Pump to have queued events delivered to the handlers. The fixture owns
 * the network and gathers event names in one list, which tests compare as a whole, so that a
 * missing, repeated or misordered event fails them. What Presentation reports changes with the
 * call itself, while handlers hear of it at a later Pump. Tests therefore read the screen state
 * directly, but wait with PumpUntil or Settle before they judge the events.
 */
#include "engine/ads/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vh {
namespace {

using Events = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

// With no latency a load can answer at the next Pump without AdvanceTime. The other settings keep
// their defaults, and tests rely on two of them: a video of five seconds, and ads that stay up
// until closed.
LocalAdNetworkSettings Instant()
{
    LocalAdNetworkSettings settings;
    settings.latency = 0;
    return settings;
}

// A network initialised for "app" whose loads complete at the next pump, and a record of the
// events its ad objects raise.
class LocalAdNetworkTest : public testing::Test {
protected:
    // Replaces the network but leaves `events` as it is, so a test that restarts in a loop clears
    // the list itself. Ad objects belong to the network they came from and have to be fetched
    // again afterwards.
    void Restart(const LocalAdNetworkSettings& settings)
    {
        network = std::make_unique<LocalAdNetwork>(settings);
        network->Initialize("app");
    }

    // Pumps the network as a frame loop would, a frame's time between pumps, until `done`
    // holds; false if it does not within ten seconds of frames.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // Pumping and checking come before time moves, so a condition met by events already queued
        // returns with the clock untouched. That is why a video from ShowLoadedVideo still has its
        // full 5 seconds left.
        for (int frame = 0; frame < 600; ++frame) {
            network->Pump();
            if (done()) {
                return true;
            }
            network->AdvanceTime(kFrame);
        }
        return false;
    }

    // Waits until every event raised so far has been delivered: the network reports in order,
    // so once a load asked for now has answered, nothing raised before it is still on its way.
    void Settle()
    {
        // The probe listens for both outcomes because the network may be set to refuse loads. Its
        // handlers set only a local flag, so `events` stays as the test left it, but its load is
        // one more request to the network.
        auto probe = network->CreateBannerView("probe", FullWidth(), AdPosition::Bottom);
        bool answered = false;
        probe->onAdLoaded.Subscribe([&] { answered = true; });
        probe->onAdFailedToLoad.Subscribe([&](const AdError&) { answered = true; });
        probe->LoadAd(AdRequest::Builder().Build());
        // A fatal assertion ends only this helper, not the test that called it, which carries on
        // with the failure recorded.
        ASSERT_TRUE(PumpUntil([&] { return answered; }));
    }

    void Note(const std::string& name) { events.push_back(name); }

    // The names do not say which ad raised them. A test that records two ads sees "loaded" twice
    // and has to tell them apart by other means.
    void Record(BannerView& banner)
    {
        banner.onAdLoaded.Subscribe([this] { Note("loaded"); });
        banner.onAdFailedToLoad.Subscribe([this](const AdError& error) { Failed(error); });
    }

    void Record(InterstitialAd& ad)
    {
        ad.onAdLoaded.Subscribe([this] { Note("loaded"); });
        ad.onAdFailedToLoad.Subscribe([this](const AdError& error) { Failed(error); });
        ad.onAdOpening.Subscribe([this] { Note("opening"); });
        ad.onAdClosed.Subscribe([this] { Note("closed"); });
    }

    void Record(RewardBasedVideoAd& video)
    {
        video.onAdLoaded.Subscribe([this] { Note("loaded"); });
        video.onAdFailedToLoad.Subscribe([this](const AdError& error) { Failed(error); });
        video.onAdOpening.Subscribe([this] { Note("opening"); });
        video.onAdStarted.Subscribe([this] { Note("started"); });
        video.onAdRewarded.Subscribe([this](const Reward& reward) {
            // The reward is stored before the name is noted, so once "rewarded" is in the list
            // `lastReward` belongs to it.
            lastReward = reward;
            Note("rewarded");
        });
        video.onAdClosed.Subscribe([this] { Note("closed"); });
    }

    void Failed(const AdError& error)
    {
        lastError = error;
        Note("failed");
    }

    // True from the first time the name appears, and it stays true until `events` is cleared. It
    // serves for waiting; how often an event came is checked by comparing the whole list.
    bool Heard(const std::string& name) const
    {
        return std::find(events.begin(), events.end(), name) != events.end();
    }

    // An interstitial of "interstitial-unit", recorded and loaded.
    std::unique_ptr<InterstitialAd> LoadedInterstitial()
    {
        // The load is recorded too, so the lists expected by callers begin with "loaded".
        auto interstitial = network->CreateInterstitialAd("interstitial-unit");
        Record(*interstitial);
        interstitial->LoadAd(Game());
        EXPECT_TRUE(PumpUntil([&] { return interstitial->IsLoaded(); }));
        return interstitial;
    }

    // The video loaded and on screen, with its opening events delivered.
    RewardBasedVideoAd& ShowLoadedVideo()
    {
        // Nothing is recorded here. A caller that wants events calls Record on the result, and its
        // list then starts after "loaded", "opening" and "started".
        RewardBasedVideoAd& video = network->RewardBasedVideo();
        video.LoadAd(Game(), "video-unit");
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(PumpUntil([&] { return video.IsLoaded(); }));
        bool started = false;
        const int listener = video.onAdStarted.Subscribe([&] { started = true; });
        video.Show();
        EXPECT_TRUE(PumpUntil([&] { return started; }));
        // The listener refers to a local variable, and the video object lives on and can be shown
        // again, so the listener has to go before this function returns.
        video.onAdStarted.Unsubscribe(listener);
        return video;
    }

    static AdRequest Game() { return AdRequest::Builder().AddKeyword("Game").Build(); }

    static AdSize FullWidth()
    {
        return AdSize::CurrentOrientationAnchoredAdaptiveBanner(AdSize::FullWidth);
    }

    // Held by pointer so that a test can replace the network, or destroy it while its ads still
    // exist.
    std::unique_ptr<LocalAdNetwork> network;
    Events events;
    AdError lastError;
    Reward lastReward;

    void SetUp() override { Restart(Instant()); }
};

// The banner has its own counter, so the two "loaded" entries in `events` can only come from the
// interstitial and the video. Settling after all three have loaded gives a repeated answer time to
// show up.
TEST_F(LocalAdNetworkTest, EachFormatFillsALoadAndRecordsItsUnitAndKeywords)
{
    auto banner = network->CreateBannerView("banner-unit", FullWidth(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    int bannerLoaded = 0;
    banner->onAdLoaded.Subscribe([&] { ++bannerLoaded; });
    Record(*interstitial);
    Record(video);

    banner->LoadAd(Game());
    interstitial->LoadAd(Game());
    video.LoadAd(Game(), "video-unit");
    ASSERT_TRUE(PumpUntil(
        [&] { return bannerLoaded == 1 && interstitial->IsLoaded() && video.IsLoaded(); }));
    Settle();

    EXPECT_EQ(events, (Events{"loaded", "loaded"}));
    EXPECT_EQ(bannerLoaded, 1);
    EXPECT_EQ(network->ApplicationId(), "app");
    const auto& requests = network->Requests();
    // At least three, not exactly three, because Settle has asked for a load of its own. The first
    // three are in the order of the LoadAd calls above.
    ASSERT_GE(requests.size(), 3u);
    const std::vector<std::string> game{"Game"};
    EXPECT_EQ(requests[0].format, AdFormat::Banner);
    EXPECT_EQ(requests[0].unitId, "banner-unit");
    EXPECT_EQ(requests[1].format, AdFormat::Interstitial);
    EXPECT_EQ(requests[1].unitId, "interstitial-unit");
    EXPECT_EQ(requests[2].format, AdFormat::RewardedVideo);
    EXPECT_EQ(requests[2].unitId, "video-unit");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(requests[i].keywords, game);
}

TEST_F(LocalAdNetworkTest, FailedLoadsReportWhyAndLeaveNothingToShow)
{
    struct Case {
        const char* name;
        const char* applicationId;
        const char* unitId;
        double fillRate;
        bool loadsFail;
        AdErrorCode code;
    };
    const Case cases[] = {
        {"told to fail", "app", "unit", 1.0, true, AdErrorCode::NetworkError},
        {"fill rate 0", "app", "unit", 0.0, false, AdErrorCode::NoFill},
        {"not initialised", "", "unit", 1.0, false, AdErrorCode::InvalidRequest},
        {"empty unit id", "app", "", 1.0, false, AdErrorCode::InvalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdNetworkSettings settings = Instant();
        settings.fillRate = c.fillRate;
        // Built here rather than with Restart, which initialises for "app", because one case needs
        // an empty application id.
        network = std::make_unique<LocalAdNetwork>(settings);
        network->Initialize(c.applicationId);
        network->SetLoadsFail(c.loadsFail);
        // A "failed" left over from the case before would end the wait below at once.
        events.clear();
        auto interstitial = network->CreateInterstitialAd(c.unitId);
        Record(*interstitial);

        interstitial->LoadAd(Game());
        ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
        // Showing after a failed load must add no "opening" to the list and leave the screen
        // empty.
        interstitial->Show();
        Settle();

        EXPECT_EQ(events, Events{"failed"});
        EXPECT_EQ(lastError.code, c.code);
        EXPECT_FALSE(lastError.message.empty());
        EXPECT_FALSE(interstitial->IsLoaded());
        EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    }
}

// A failure does not use up the ad object: the same video loads on the second request. The switch
// is turned back only after the failure has been heard, so the first load is over before the
// setting changes.
TEST_F(LocalAdNetworkTest, ANetworkToldToFailFillsAgainOnceToldToStop)
{
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    Record(video);
    network->SetLoadsFail(true);
    video.LoadAd(Game(), "video-unit");
    ASSERT_TRUE(PumpUntil([&] { return Heard("failed"); }));

    network->SetLoadsFail(false);
    video.LoadAd(Game(), "video-unit");
    ASSERT_TRUE(PumpUntil([&] { return video.IsLoaded(); }));
    EXPECT_EQ(events, (Events{"failed", "loaded"}));
}

TEST_F(LocalAdNetworkTest, TheSeedFixesWhichLoadsFill)
{
    constexpr int loads = 32;
    auto outcomes = [&](std::uint32_t seed) {
        LocalAdNetworkSettings settings = Instant();
        settings.fillRate = 0.5;
        settings.seed = seed;
        Restart(settings);
        // The ads are kept until every load has answered, because a destroyed ad hears nothing and
        // its slot would stay at -1.
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        // -1 stands for no answer yet, 0 for a failed load and 1 for a filled one.
        std::vector<int> filled(loads, -1);
        for (int i = 0; i < loads; ++i) {
            ads.push_back(network->CreateInterstitialAd("unit"));
            ads[i]->onAdLoaded.Subscribe([&filled, i] { filled[i] = 1; });
            ads[i]->onAdFailedToLoad.Subscribe([&filled, i](const AdError&) { filled[i] = 0; });
            ads[i]->LoadAd(Game());
        }
        EXPECT_TRUE(PumpUntil([&] { return std::count(filled.begin(), filled.end(), -1) == 0; }));
        return filled;
    };

    const std::vector<int> first = outcomes(7);
    // The same seed has to give the same 32 outcomes and another seed different ones. The two
    // searches for 0 and 1 show that the outcomes are mixed, so the equality is not met merely
    // because every load went the same way.
    EXPECT_EQ(outcomes(7), first);
    EXPECT_NE(outcomes(8), first);
    EXPECT_NE(std::find(first.begin(), first.end(), 0), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), 1), first.end());
}

TEST_F(LocalAdNetworkTest, ALoadAnswersOnceItsLatencyOfGivenTimeHasPassedAndOnlyThroughPump)
{
    LocalAdNetworkSettings settings = Instant();
    settings.latency = 0.25f;
    Restart(settings);
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    Record(video);

    video.LoadAd(Game(), "video-unit");
    // Of the 0.25 s of latency none has passed at this pump and 0.2 s at the next, so neither
    // delivers anything. The further 0.05 s makes the answer due: it counts as pending, yet the
    // video is not loaded until the pump after that.
    network->Pump();
    network->AdvanceTime(0.2f);
    network->Pump();
    EXPECT_TRUE(events.empty());
    network->AdvanceTime(0.05f);
    EXPECT_EQ(network->PendingEvents(), 1u);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(video.IsLoaded());

    network->Pump();
    EXPECT_EQ(network->PendingEvents(), 0u);
    EXPECT_EQ(events, Events{"loaded"});
    EXPECT_TRUE(video.IsLoaded());

    // What the handlers hear follows from the calls alone, with no time passing.
    video.Show();
    network->CompleteShowing();
    EXPECT_EQ(events, Events{"loaded"});
    // One pump delivers all four events, since both calls were made before it began.
    network->Pump();
    EXPECT_EQ(events, (Events{"loaded", "opening", "started", "rewarded", "closed"}));
}

// The handler closes the ad while its own "opening" is being delivered. The close is queued, and
// the pump in progress does not pick it up, so "closed" takes a second pump.
TEST_F(LocalAdNetworkTest, AnEventReportedByAHandlerWaitsForTheNextPump)
{
    auto interstitial = LoadedInterstitial();
    interstitial->onAdOpening.Subscribe([&] { network->CloseShowing(); });

    interstitial->Show();
    network->Pump();
    EXPECT_EQ(events, (Events{"loaded", "opening"}));
    network->Pump();
    EXPECT_EQ(events, (Events{"loaded", "opening", "closed"}));
}

TEST_F(LocalAdNetworkTest, AVideoWatchedToTheEndPaysExactlyOnceThenCloses)
{
    struct Case {
        const char* name;
        bool autoComplete;
        std::function<void(LocalAdNetwork&)> watch;
    };
    const Case cases[] = {
        {"completed by the script", false, [](LocalAdNetwork& n) { n.CompleteShowing(); }},
        {"countdown run out, more frames, then closed", false,
         [](LocalAdNetwork& n) {
             // The 5 seconds run out in one step and earn the reward. The extra frame must not pay
             // again, and CompleteShowing then only has the closing left to do.
             n.AdvanceTime(5.0f);
             n.AdvanceTime(1.0f / 60.0f);
             n.CompleteShowing();
         }},
        {"completing itself", true,
         [](LocalAdNetwork& n) {
             // 5 seconds take about 300 frames of 1/60 s. The limit of 400 leaves some room and
             // ends the loop if the ad never goes away.
             for (int frame = 0; frame < 400 && n.Presentation().showing != ShowingAd::None;
                  ++frame) {
                 n.AdvanceTime(1.0f / 60.0f);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdNetworkSettings settings = Instant();
        settings.videoSeconds = 5.0f;
        settings.autoComplete = c.autoComplete;
        settings.reward = {"coins", 3.0};
        Restart(settings);
        events.clear();
        // Recording starts once the video is already running, so the list holds only what the way
        // of watching causes.
        Record(ShowLoadedVideo());

        c.watch(*network);
        ASSERT_TRUE(PumpUntil([&] { return Heard("closed"); }));
        // Nothing left to complete or close pays again.
        network->CompleteShowing();
        network->CloseShowing();
        network->AdvanceTime(10.0f);
        Settle();

        EXPECT_EQ(events, (Events{"rewarded", "closed"}));
        EXPECT_EQ(lastReward.type, "coins");
        EXPECT_EQ(lastReward.amount, 3.0);
        EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    }
}

TEST_F(LocalAdNetworkTest, TheCountdownRunsDownAndAVideoAtItsEndWaitsForItsCloseControl)
{
    RewardBasedVideoAd& video = ShowLoadedVideo();
    Record(video);
    // This is a copy of one moment, so the presentation is fetched again after time has moved.
    AdPresentation shown = network->Presentation();
    EXPECT_EQ(shown.showing, ShowingAd::RewardedVideo);
    EXPECT_FLOAT_EQ(shown.secondsLeft, 5.0f);
    EXPECT_FALSE(shown.rewardEarned);

    network->AdvanceTime(2.0f);
    EXPECT_FLOAT_EQ(network->Presentation().secondsLeft, 3.0f);
    // 3 seconds are left and 3.5 pass. The countdown stops at 0 instead of going to -0.5, and the
    // ad stays up with its reward earned.
    network->AdvanceTime(3.5f);
    ASSERT_TRUE(PumpUntil([&] { return Heard("rewarded"); }));
    shown = network->Presentation();
    EXPECT_EQ(shown.showing, ShowingAd::RewardedVideo);
    EXPECT_EQ(shown.secondsLeft, 0.0f);
    EXPECT_TRUE(shown.rewardEarned);
    EXPECT_EQ(events, Events{"rewarded"});
}

TEST_F(LocalAdNetworkTest, ClosingAVideoEarlyGrantsNothingAndUsesItUp)
{
    RewardBasedVideoAd& video = ShowLoadedVideo();
    Record(video);
    // Showing uses the ad up at once, not when it closes.
    EXPECT_FALSE(video.IsLoaded());

    // 0.1 s short of the end, so closing now earns no reward. The later Show and CompleteShowing
    // find nothing to act on and add no events.
    network->AdvanceTime(4.9f);
    network->CloseShowing();
    ASSERT_TRUE(PumpUntil([&] { return Heard("closed"); }));
    video.Show();
    network->CompleteShowing();
    Settle();

    EXPECT_EQ(events, Events{"closed"});
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    EXPECT_FALSE(network->Presentation().rewardEarned);
}

// Neither Show raises an event, not even a failure, and CompleteShowing with an empty screen pays
// nothing.
TEST_F(LocalAdNetworkTest, ShowingWithoutALoadedAdDoesNothing)
{
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    Record(*interstitial);
    Record(video);

    interstitial->Show();
    video.Show();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    network->CompleteShowing();
    Settle();

    EXPECT_TRUE(events.empty());
}

TEST_F(LocalAdNetworkTest, OneFullScreenAdAtATimeAndTheNextVideoLoadsWhileOneShows)
{
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    Record(*interstitial);
    RewardBasedVideoAd& video = ShowLoadedVideo();

    interstitial->LoadAd(Game());
    video.LoadAd(Game(), "video-unit");
    ASSERT_TRUE(PumpUntil([&] { return interstitial->IsLoaded() && video.IsLoaded(); }));
    // Both calls are turned down because a video holds the screen, and neither uses up its loaded
    // ad, so the interstitial can be shown later without another load.
    interstitial->Show();
    video.Show();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::RewardedVideo);
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_TRUE(video.IsLoaded());

    network->CloseShowing();
    // No pump is needed between the two calls: closing frees the screen at once, though its event
    // is still queued. The video is not recorded, so the list below holds the interstitial's
    // events alone.
    interstitial->Show();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    ASSERT_TRUE(PumpUntil([&] { return Heard("opening"); }));
    EXPECT_EQ(events, (Events{"loaded", "opening"}));
}

TEST_F(LocalAdNetworkTest, AnInterstitialShowsOnceWithItsCloseControl)
{
    LocalAdNetworkSettings settings = Instant();
    settings.interstitialSeconds = 4.0f;
    Restart(settings);
    auto interstitial = LoadedInterstitial();

    interstitial->Show();
    EXPECT_FALSE(interstitial->IsLoaded());
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    EXPECT_FLOAT_EQ(network->Presentation().secondsLeft, 4.0f);
    // 10 seconds go well past the 4 of the countdown, yet the ad stays until it is closed. The
    // second Show has no ad left, so "opening" appears once.
    network->AdvanceTime(10.0f);
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    network->CloseShowing();
    interstitial->Show();
    Settle();

    EXPECT_EQ(events, (Events{"loaded", "opening", "closed"}));
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
}

TEST_F(LocalAdNetworkTest, AnInterstitialCompletesByItselfAfterItsTimeWhenSetTo)
{
    LocalAdNetworkSettings settings = Instant();
    settings.interstitialSeconds = 1.0f;
    settings.autoComplete = true;
    Restart(settings);
    auto interstitial = LoadedInterstitial();
    interstitial->Show();

    // Two halves add up to exactly 1 second in floating point, so the countdown ends with the
    // second step and not a frame later. The screen is empty at once, while "closed" still needs a
    // pump.
    network->AdvanceTime(0.5f);
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    network->AdvanceTime(0.5f);
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    ASSERT_TRUE(PumpUntil([&] { return Heard("closed"); }));
    EXPECT_EQ(events, (Events{"loaded", "opening", "closed"}));
}

TEST_F(LocalAdNetworkTest, ADestroyedInterstitialStaysOnScreenUntilClosedButRaisesNothing)
{
    auto interstitial = LoadedInterstitial();
    interstitial->Show();

    // "opening" is still queued here, as nothing has been pumped since Show. Destroying the ad
    // silences that event as well as the later "closed", but does not take the ad off the screen.
    interstitial->Destroy();
    interstitial.reset();
    EXPECT_EQ(network->Presentation().showing, ShowingAd::Interstitial);
    network->CloseShowing();
    Settle();

    EXPECT_EQ(events, Events{"loaded"});
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
}

TEST_F(LocalAdNetworkTest, ABannerIsOnScreenOnlyWhileLoadedShownAndNotDestroyed)
{
    auto banner = network->CreateBannerView("banner-unit", FullWidth(), AdPosition::Bottom);
    Record(*banner);
    banner->Show();
    EXPECT_FALSE(network->Presentation().bannerVisible);

    banner->LoadAd(Game());
    ASSERT_TRUE(PumpUntil([&] { return Heard("loaded"); }));
    // The Show made before the load is not remembered: a banner has to be shown after it has
    // loaded. From then on Hide and Show switch it without a new load.
    EXPECT_FALSE(network->Presentation().bannerVisible);
    banner->Show();
    AdPresentation shown = network->Presentation();
    EXPECT_TRUE(shown.bannerVisible);
    EXPECT_EQ(shown.bannerSize.width, AdSize::FullWidth);
    EXPECT_EQ(shown.bannerPosition, AdPosition::Bottom);

    banner->Hide();
    EXPECT_FALSE(network->Presentation().bannerVisible);
    banner->Show();
    EXPECT_TRUE(network->Presentation().bannerVisible);

    banner->Destroy();
    EXPECT_FALSE(network->Presentation().bannerVisible);
    // After Destroy the object ignores both calls, so no second "loaded" is heard.
    banner->LoadAd(Game());
    banner->Show();
    Settle();
    EXPECT_FALSE(network->Presentation().bannerVisible);
    EXPECT_EQ(events, Events{"loaded"});
}

TEST_F(LocalAdNetworkTest, ABannerShownInPlaceOfAnotherTakesItsPlace)
{
    auto first = network->CreateBannerView("first", FullWidth(), AdPosition::Bottom);
    auto second = network->CreateBannerView(
        "second", AdSize::CurrentOrientationAnchoredAdaptiveBanner(320), AdPosition::Top);
    first->LoadAd(Game());
    second->LoadAd(Game());
    Settle();

    first->Show();
    second->Show();
    EXPECT_EQ(network->Presentation().bannerPosition, AdPosition::Top);
    // Hiding the banner that was replaced must not take down the one now on screen. Destroying the
    // one on screen does clear it.
    first->Hide();
    EXPECT_TRUE(network->Presentation().bannerVisible);
    second.reset();
    EXPECT_FALSE(network->Presentation().bannerVisible);
}

TEST_F(LocalAdNetworkTest, AnAdDestroyedWhileItsLoadIsPendingHearsNothing)
{
    LocalAdNetworkSettings settings = Instant();
    // 0.02 s is longer than a frame of about 0.0167 s, so both loads are still waiting when the
    // ads go, one by Destroy and one by its destructor. Settle's probe has the same latency and
    // asks later, so their answers would have come before its own.
    settings.latency = 0.02f;
    Restart(settings);
    auto banner = network->CreateBannerView("banner-unit", FullWidth(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    Record(*banner);
    Record(*interstitial);

    banner->LoadAd(Game());
    interstitial->LoadAd(Game());
    banner->Destroy();
    interstitial.reset();
    Settle();

    EXPECT_TRUE(events.empty());
}

// The first handler deletes the ad in the middle of its own event. The raise must not depend on
// the ad still existing, since the second handler is still to be called, giving 2 calls.
TEST_F(LocalAdNetworkTest, AnAdMayBeDestroyedFromItsOwnEventHandler)
{
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    int calls = 0;
    interstitial->onAdLoaded.Subscribe([&] {
        ++calls;
        interstitial.reset();
    });
    interstitial->onAdLoaded.Subscribe([&] { ++calls; });
    interstitial->LoadAd(Game());

    ASSERT_TRUE(PumpUntil([&] { return interstitial == nullptr; }));
    EXPECT_EQ(calls, 2);
}

TEST_F(LocalAdNetworkTest, TheNetworkStopsAtOnceWithLoadsPendingAndItsAdsOutliveItHarmlessly)
{
    LocalAdNetworkSettings settings = Instant();
    settings.latency = 3600;
    Restart(settings);
    auto banner = network->CreateBannerView("banner-unit", FullWidth(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitialAd("interstitial-unit");
    banner->LoadAd(Game());
    interstitial->LoadAd(Game());
    // An answer that needs no waiting comes while the two loads wait for the hour.
    auto invalid = network->CreateInterstitialAd("");
    Record(*invalid);
    invalid->LoadAd(Game());
    ASSERT_TRUE(PumpUntil([&] { return Heard("failed"); }));

    // This must return without waiting for the hour of latency. The calls below then act on ads
    // with no network behind them and must do nothing.
    network.reset();

    banner->LoadAd(Game());
    banner->Show();
    interstitial->LoadAd(Game());
    interstitial->Show();
    EXPECT_FALSE(interstitial->IsLoaded());
    banner->Destroy();
}

}  // namespace
}  // namespace vh
