/*
 * Checks the layer that draws ads over a running game: a banner strip, a full-screen interstitial
 * and a rewarded video. The fixture gives the app's ad system a local network; a test loads an ad
 * through that network, steps frames until it reports ready, shows it, and then looks up the
 * overlay's objects by name in the active scene. Taps go in through the app's pointer input, so
 * the counter behind the full-screen game button tells whether an ad took a tap or let it through.
 * Load, reward and close reports arrive through callbacks, which is why frames are stepped before
 * they are checked.
 */
#include "engine/ads/AdOverlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ads/AdSystem.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/ads/StepUntil.h"

namespace vh {
namespace {


// The engine with a network that answers at once, played as in a window: full-screen ads stay
// until the player closes them. The scene "Game" is one full-screen game button counting its
// clicks; "Other" is empty.
class AdOverlayTest : public testing::Test {
protected:
    AdOverlayTest() {
        InstallEngine(app);
        ads = app.FindService<AdSystem>();
        LocalAdNetworkSettings settings = AdSystem::DefaultSettings();
        settings.latency = 0;
        // The countdown texts and the stepped times in the video tests are worked out from this
        // length.
        settings.videoSeconds = 3.0f;
        auto local = std::make_shared<LocalAdNetwork>(settings);
        network = local.get();
        ads->SetService(local);
        ads->SetInteractive(true);
        network->Initialize("app");
        // The builder runs again at each load of the scene, while the click count lives in the
        // fixture and so carries over from one load to the next.
        app.RegisterScene("Game", [this](Scene& s) {
            GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>().sortingOrder = 100;
            canvas.AddComponent<RectTransform>();
            GameObject& play = s.CreateObject("Play", &canvas);
            auto& rect = play.AddComponent<RectTransform>();
            // Anchors at opposite corners with no extra size stretch the button over the whole
            // canvas, so a tap anywhere that no ad takes is counted.
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 1};
            rect.sizeDelta = {0, 0};
            play.AddComponent<Image>();
            play.AddComponent<Button>().AddListener([this] { ++gameClicks; });
        });
        app.RegisterScene("Other", [](Scene&) {});
        app.LoadScene("Game");
    }

    bool StepUntil(const std::function<bool()>& done) { return test::StepUntil(app, done); }

    // Press and release are both given before a frame runs, so an ad shown or closed just before
    // the call gets no frame of its own first. The two frames then let the tap take effect.
    void Tap(Vector2 at) {
        app.input.PressPointer(at);
        app.input.ReleasePointer();
        app.StepFrames(2);
    }

    // The centre of an active object's rectangle on the screen.
    Vector2 CentreOf(const std::string& name) {
        GameObject* o = app.activeScene()->Find(name);
        EXPECT_NE(o, nullptr) << name;
        // This point lies off the screen, so a tap meant for a missing object cannot hit something
        // else by chance.
        if (!o) return {-1, -1};
        Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        // A rectangle at (480, 670) of 320 by 50 gives (640, 695).
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    bool IsActive(const std::string& name) { return app.activeScene()->Find(name) != nullptr; }
    std::string TextOf(const std::string& name) {
        GameObject* o = app.activeScene()->Find(name);
        // A missing object gives a text that shows up plainly in the failed comparison.
        return o ? o->GetComponent<Text>()->text : "<absent>";
    }

    std::unique_ptr<InterstitialAd> LoadedInterstitial() {
        auto ad = network->CreateInterstitialAd("interstitial-unit");
        ad->LoadAd(AdRequest::Builder().Build());
        EXPECT_TRUE(StepUntil([&] { return ad->IsLoaded(); }));
        return ad;
    }

    // The shown video, counting its rewards and closes.
    RewardBasedVideoAd& ShownVideo() {
        // The handlers are added before loading and showing, so no report is missed. Call this
        // once per test: a second call would subscribe the counters again.
        RewardBasedVideoAd& video = network->RewardBasedVideo();
        video.onAdRewarded.Subscribe([this](const Reward&) { ++rewards; });
        video.onAdClosed.Subscribe([this] { ++closes; });
        video.LoadAd(AdRequest::Builder().Build(), "video-unit");
        EXPECT_TRUE(StepUntil([&] { return video.IsLoaded(); }));
        video.Show();
        // One frame puts the video's objects on screen, where the tests look them up by name.
        app.Step();
        return video;
    }

    App app;
    AdSystem* ads = nullptr;
    // Not owned: the constructor's shared pointer ends with the constructor, so this relies on the
    // ad system holding the network.
    LocalAdNetwork* network = nullptr;
    int gameClicks = 0;
    int rewards = 0;
    int closes = 0;
};

// The expected rectangle is in screen pixels with y counted from the bottom. At full width, 1280 /
// 320 * 50 would be 200 high, so the cap of 0.15 * 720 = 108 applies. The 320 wide banner is 50
// high, centred at x = (1280 - 320) / 2 = 480, with its lower edge at 720 - 50 = 670.
struct BannerCase {
    const char* name;
    int width;
    AdPosition position;
    Rect onScreen;
};

class BannerStrip : public AdOverlayTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(BannerStrip, StandsWhereTheNetworkPutsItWhileItIsShown) {
    const BannerCase& c = GetParam();
    auto banner = network->CreateBannerView("banner-unit", AdSize::CurrentOrientationAnchoredAdaptiveBanner(c.width),
                                            c.position);
    bool loaded = false;
    banner->onAdLoaded.Subscribe([&] { loaded = true; });
    banner->LoadAd(AdRequest::Builder().Build());
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    // Loading alone must draw nothing; only showing does.
    EXPECT_FALSE(IsActive("AdBanner"));

    banner->Show();
    app.Step();
    ASSERT_TRUE(IsActive("AdBanner"));
    Rect r = app.activeScene()->Find("AdBanner")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.x, c.onScreen.x, 0.5f);
    EXPECT_NEAR(r.y, c.onScreen.y, 0.5f);
    EXPECT_NEAR(r.width, c.onScreen.width, 0.5f);
    EXPECT_NEAR(r.height, c.onScreen.height, 0.5f);
    EXPECT_EQ(TextOf("AdBannerText"), "Test ad \u00B7 Vornhelm ad network");

    banner->Hide();
    app.Step();
    EXPECT_FALSE(IsActive("AdBanner"));
    // With its only ad hidden, the overlay's root must be gone too, not just the strip.
    EXPECT_FALSE(IsActive("AdOverlay"));
}

// On the 1280×720 screen: 50 pixels high per 320 of width, at most 15 % of the height.
INSTANTIATE_TEST_SUITE_P(Cases, BannerStrip,
                         testing::Values(BannerCase{"FullWidthAtTheBottom", AdSize::FullWidth, AdPosition::Bottom,
                                                    {0, 0, 1280, 108}},
                                         BannerCase{"NarrowAtTheTop", 320, AdPosition::Top, {480, 670, 320, 50}}),
                         [](const testing::TestParamInfo<BannerCase>& info) { return info.param.name; });

TEST_F(AdOverlayTest, AnInterstitialTakesEveryTapUntilItsCloseControlClosesIt) {
    auto interstitial = LoadedInterstitial();
    bool closed = false;
    interstitial->onAdClosed.Subscribe([&] { closed = true; });
    // With no ad up the button counts the tap, which gives the unchanged count below its meaning.
    Tap({640, 360});
    ASSERT_EQ(gameClicks, 1);

    // Shown between frames, it is on screen for the very next tap.
    interstitial->Show();
    Tap({640, 360});
    EXPECT_TRUE(IsActive("AdInterstitial"));
    EXPECT_EQ(gameClicks, 1);

    // Its time running out does not close it: the player does.
    app.StepSeconds(6);
    ASSERT_TRUE(IsActive("AdInterstitial"));
    Tap(CentreOf("AdClose"));
    EXPECT_EQ(network->Presentation().showing, ShowingAd::None);
    EXPECT_FALSE(IsActive("AdInterstitial"));
    EXPECT_TRUE(StepUntil([&] { return closed; }));
    Tap({640, 360});
    // The control tap and this one make two; neither the blocked tap nor the one on the close
    // control reached the game.
    EXPECT_EQ(gameClicks, 2);
}

TEST_F(AdOverlayTest, AnAdClosedBetweenFramesLetsTheVeryNextTapThrough) {
    auto interstitial = LoadedInterstitial();
    interstitial->Show();
    app.Step();
    ASSERT_TRUE(IsActive("AdInterstitial"));

    // Closed from the network's side with no frame before the tap, while the objects of the last
    // frame may still stand; they must not swallow it.
    network->CloseShowing();
    Tap({640, 360});
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(AdOverlayTest, ARewardedVideoCountsDownAndClosingItEarlyGrantsNothing) {
    ShownVideo();
    ASSERT_TRUE(IsActive("AdRewardedVideo"));
    EXPECT_EQ(TextOf("AdCountdown"), "Reward in 3");
    app.StepSeconds(1);
    EXPECT_EQ(TextOf("AdCountdown"), "Reward in 2");

    Tap(CentreOf("AdClose"));
    EXPECT_FALSE(IsActive("AdRewardedVideo"));
    ASSERT_TRUE(StepUntil([&] { return closes == 1; }));
    // Together with the second already watched this passes the full length, so a reward still
    // running on after the close would show here.
    app.StepSeconds(3);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(gameClicks, 0);
}

TEST_F(AdOverlayTest, ARewardedVideoWatchedToTheEndPaysOnceAndWaitsForTheClose) {
    ShownVideo();
    app.StepSeconds(3.5f);
    EXPECT_EQ(TextOf("AdCountdown"), "Reward earned");
    ASSERT_TRUE(StepUntil([&] { return rewards == 1; }));
    // More time after the end must neither close the video nor pay again.
    app.StepSeconds(2);
    EXPECT_TRUE(IsActive("AdRewardedVideo"));
    EXPECT_EQ(closes, 0);

    Tap(CentreOf("AdClose"));
    EXPECT_FALSE(IsActive("AdRewardedVideo"));
    ASSERT_TRUE(StepUntil([&] { return closes == 1; }));
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdOverlayTest, TheOverlaySurvivesSceneLoadsWithoutCopiesAndStillTakesTheTaps) {
    auto interstitial = LoadedInterstitial();
    interstitial->Show();
    // Covers a move to an empty scene, a return to the game and a reload of the same scene, with
    // the ad showing throughout.
    for (const char* name : {"Other", "Game", "Game"}) {
        SCOPED_TRACE(name);
        app.LoadScene(name);
        app.Step();
        int overlays = 0;
        // Counts by walking the objects, since a lookup by name returns one object and would not
        // reveal a duplicate.
        app.activeScene()->ForEachObject([&](GameObject& o) { overlays += o.name == "AdOverlay"; }, true);
        EXPECT_EQ(overlays, 1);
        EXPECT_TRUE(IsActive("AdInterstitial"));
    }
    Tap({640, 360});
    EXPECT_EQ(gameClicks, 0);
}

}  // namespace
}  // namespace vh
