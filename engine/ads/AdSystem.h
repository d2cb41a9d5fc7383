#pragma once
// Runs the App's advertising service in the frame. The App owns one service through this system:
// the built-in local ad network unless another service is set. Once per frame, on the main
// thread, it runs the built-in network's clock by the unscaled frame time (loads answer and ads play on
// while the game is paused) and pumps the service, so every ad event reaches the game there.
// What the built-in network has on screen is put into the active scene as the ad overlay's
// canvas objects, brought up to date before the canvas takes the frame's taps and again before
// the frame is drawn. While one of its full-screen ads is up the App is paused, as a phone pauses
// an app whose screen another has taken.
#include <memory>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/EngineSystem.h"

namespace vh {

class App;
class AdOverlay;

class AdSystem : public EngineSystem {
public:
    // The built-in network with `settings`.
    explicit AdSystem(const LocalAdNetworkSettings& settings = DefaultSettings());
    ~AdSystem() override;

    // The built-in network's settings for a game without a script to close its ads: full-screen
    // ads complete by themselves once their time has run out.
    static LocalAdNetworkSettings DefaultSettings();

    // The service the game talks to; shared so that its users keep it alive.
    const std::shared_ptr<AdService>& Service() const { return service; }
    // The built-in network when it is the service, otherwise null.
    LocalAdNetwork* LocalNetwork() const { return local; }
    // Serves through `replacement` from now on (a real network's client, or a network set up by
    // a test). Set it before the first scene starts: the ad controller keeps the service it
    // started with. Null is ignored.
    void SetService(std::shared_ptr<AdService> replacement);
    // Whether a player is there to close the built-in network's full-screen ads (a game in a
    // window): they then stay on screen until closed, a video's countdown runs out to its reward
    // and waits for the close control. Otherwise they complete by themselves once their time has
    // run out. Applies to the network served now.
    void SetInteractive(bool interactive);

    void SceneLoaded(Scene& scene) override;
    void BeforeUpdate(Scene& scene) override;
    void EndFrame(Scene& scene) override;

private:
    // Puts what the built-in network has on screen into `scene`.
    void ShowOverlay(Scene& scene);

    std::shared_ptr<AdService> service;
    LocalAdNetwork* local = nullptr;
    std::unique_ptr<AdOverlay> overlay;
    // This system paused the App for a full-screen ad and resumes it when the ad has gone.
    bool pausedForAd = false;
};

}  // namespace vh
