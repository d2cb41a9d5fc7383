#pragma once
// Runs the App's advertising service in the frame. The App owns one service through this system:
// the built-in local ad network unless another service is set. Once per frame, on the main
// thread, it runs the built-in network's on-screen clock by the unscaled frame time (ads play on
// while the game is paused) and pumps the service, so every ad event reaches the game there.
#include <memory>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/EngineSystem.h"

namespace vh {

class App;

class AdSystem : public EngineSystem {
public:
    // The built-in network with `settings`.
    explicit AdSystem(const LocalAdNetworkSettings& settings = DefaultSettings());

    // The built-in network's settings for a game without a script to close its ads: full-screen
    // ads complete by themselves once their time has run out.
    static LocalAdNetworkSettings DefaultSettings();

    // The ad system installed in `app`, or null when the engine is not installed.
    static AdSystem* Of(const App& app);

    // The service the game talks to; shared so that its users keep it alive.
    const std::shared_ptr<AdService>& Service() const { return service; }
    // The built-in network when it is the service, otherwise null.
    LocalAdNetwork* LocalNetwork() const { return local; }
    // Serves through `replacement` from now on (a real network's client, or a network set up by
    // a test). Set it before the first scene starts: the ad controller keeps the service it
    // started with. Null is ignored.
    void SetService(std::shared_ptr<AdService> replacement);

    void BeforeUpdate(Scene& scene) override;

private:
    std::shared_ptr<AdService> service;
    LocalAdNetwork* local = nullptr;
};

}  // namespace vh
