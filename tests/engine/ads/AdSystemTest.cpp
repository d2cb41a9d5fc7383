#include "engine/ads/AdSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/App.h"
#include "tests/engine/ads/StepUntil.h"

namespace vh {
namespace {

using namespace std::chrono_literals;

// An App with the engine's ad system and a scene to run frames in.
class AdSystemTest : public testing::Test {
protected:
    AdSystemTest() {
        auto system = std::make_unique<AdSystem>();
        ads = system.get();
        app.Install(std::move(system));
        app.RegisterScene("Empty", [](Scene&) {});
        app.LoadScene("Empty");
    }

    // Serves a network that answers at once and leaves full-screen ads on screen until they are
    // watched or closed.
    void UseInstantNetwork() {
        LocalAdNetworkSettings settings;
        settings.latency = 0ms;
        settings.videoSeconds = 2.0f;
        ads->SetService(std::make_shared<LocalAdNetwork>(settings));
    }

    // The service's video, loaded.
    RewardBasedVideoAd& LoadedVideo() {
        ads->Service()->Initialize("app");
        RewardBasedVideoAd& video = ads->Service()->RewardBasedVideo();
        video.LoadAd(AdRequest::Builder().Build(), "video-unit");
        EXPECT_TRUE(StepUntil([&] { return video.IsLoaded(); }));
        return video;
    }

    bool StepUntil(const std::function<bool()>& done) { return test::StepUntil(app, done); }

    App app;
    AdSystem* ads = nullptr;
};

TEST_F(AdSystemTest, ByDefaultTheBuiltInNetworkServesAndAShownVideoCompletesByItself) {
    EXPECT_EQ(AdSystem::Of(app), ads);
    ASSERT_NE(ads->LocalNetwork(), nullptr);
    RewardBasedVideoAd& video = LoadedVideo();
    bool rewarded = false, closed = false;
    video.onAdRewarded.Subscribe([&](const Reward&) { rewarded = true; });
    video.onAdClosed.Subscribe([&] { closed = true; });

    video.Show();
    EXPECT_TRUE(StepUntil([&] { return closed; }));
    EXPECT_TRUE(rewarded);
}

TEST_F(AdSystemTest, EventsReachTheGameInTheAppsFrameOnTheMainThread) {
    UseInstantNetwork();
    ads->Service()->Initialize("app");
    RewardBasedVideoAd& video = ads->Service()->RewardBasedVideo();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id heardOn;
    video.onAdLoaded.Subscribe([&] { heardOn = std::this_thread::get_id(); });
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");

    ASSERT_TRUE(StepUntil([&] { return video.IsLoaded(); }));
    EXPECT_EQ(heardOn, mainThread);
}

TEST_F(AdSystemTest, TheVideoCountdownRunsOnUnscaledTimeWhileTheGameIsPaused) {
    UseInstantNetwork();
    RewardBasedVideoAd& video = LoadedVideo();
    bool rewarded = false;
    video.onAdRewarded.Subscribe([&](const Reward&) { rewarded = true; });
    video.Show();
    app.time.timeScale = 0;

    app.StepSeconds(1.0f);
    EXPECT_NEAR(ads->LocalNetwork()->Presentation().secondsLeft, 1.0f, 0.05f);
    EXPECT_TRUE(StepUntil([&] { return rewarded; }));
}

}  // namespace
}  // namespace vh
