#include "engine/ads/AdSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "tests/engine/ads/StepUntil.h"

namespace vh {
namespace {

// Counts its updates and keeps the pause notices it hears.
class Watcher : public Component {
public:
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    int updates = 0;
    std::vector<bool> pauses;
};

// An App with the engine's ad system and a scene to run frames in.
class AdSystemTest : public testing::Test {
protected:
    AdSystemTest() {
        auto system = std::make_unique<AdSystem>();
        ads = system.get();
        app.Install(std::move(system));
        app.RegisterScene("Empty", [](Scene& scene) {
            GameObject& object = scene.CreateObject("Watched");
            object.AddComponent<Watcher>();
            auto clip = std::make_shared<AudioClip>();
            clip->samples.assign(44100 * 60, 0.0f);
            object.AddComponent<AudioSource>().clip = clip;
        });
        app.LoadScene("Empty");
    }

    // Serves a network that answers at once and leaves full-screen ads on screen until they are
    // watched or closed.
    void UseInstantNetwork() {
        LocalAdNetworkSettings settings;
        settings.latency = 0;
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
    EXPECT_EQ(app.FindService<AdSystem>(), ads);
    ASSERT_NE(ads->LocalNetwork(), nullptr);
    RewardBasedVideoAd& video = LoadedVideo();
    bool rewarded = false, closed = false;
    video.onAdRewarded.Subscribe([&](const Reward&) { rewarded = true; });
    video.onAdClosed.Subscribe([&] { closed = true; });

    video.Show();
    EXPECT_TRUE(StepUntil([&] { return closed; }));
    EXPECT_TRUE(rewarded);
}

// The built-in network's latency of a quarter second is counted in the App's unscaled frame
// time: fifteen frames of 1/60 s, whatever the time scale and however fast the frames run.
TEST_F(AdSystemTest, ALoadAnswersInTheFrameItsLatencyOfUnscaledFrameTimeRunsOut) {
    ads->Service()->Initialize("app");
    RewardBasedVideoAd& video = ads->Service()->RewardBasedVideo();
    int frames = 0;
    video.onAdLoaded.Subscribe([&] { frames = static_cast<int>(app.time.frameCount); });
    app.time.timeScale = 0;
    const long before = app.time.frameCount;
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");

    app.StepFrames(14);
    EXPECT_FALSE(video.IsLoaded());
    app.StepFrames(1);
    EXPECT_TRUE(video.IsLoaded());
    EXPECT_EQ(frames - before, 15);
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

// The video takes the screen as another app would: the game's clocks, updates and sounds stand
// still under it, and the App hears the pause and the resume once each.
TEST_F(AdSystemTest, AFullScreenAdPausesTheAppUntilItCloses) {
    UseInstantNetwork();
    RewardBasedVideoAd& video = LoadedVideo();
    Scene& scene = *app.activeScene();
    Watcher& watcher = *scene.Find("Watched")->GetComponent<Watcher>();
    AudioSource& source = *scene.Find("Watched")->GetComponent<AudioSource>();
    source.Play();
    app.StepFrames(10);

    video.Show();
    app.Step();
    ASSERT_TRUE(app.paused());
    const int updates = watcher.updates;
    const double time = app.time.time, unscaled = app.time.unscaledTime;
    const float played = source.playbackTime();
    app.StepFrames(60);
    EXPECT_EQ(watcher.updates, updates);
    EXPECT_EQ(app.time.time, time);
    EXPECT_EQ(app.time.unscaledTime, unscaled);
    EXPECT_EQ(source.playbackTime(), played);

    ads->LocalNetwork()->CloseShowing();
    app.StepFrames(2);
    EXPECT_FALSE(app.paused());
    EXPECT_GT(watcher.updates, updates);
    EXPECT_GT(app.time.time, time);
    EXPECT_GT(source.playbackTime(), played);
    EXPECT_EQ(watcher.pauses, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vh
