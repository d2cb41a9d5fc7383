#include "engine/Engine.h"

#include <memory>

#include "engine/ads/AdSystem.h"
#include "engine/core/App.h"
#include "engine/net/NetSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/CanvasSystem.h"

namespace vh {

void InstallEngine(App& app) {
    app.Install(std::make_unique<PhysicsSystem>());
    // Ad events reach the game before the updates. The ads come before the canvas: the ad
    // overlay must show what is on screen now (an ad shown since, one closed or run out) when the
    // canvas hit-tests the frame's taps, so that a full-screen ad takes every tap it covers.
    app.Install(std::make_unique<AdSystem>());
    app.Install(std::make_unique<CanvasSystem>());
    // Network callbacks, remote calls and streams arrive between input and the updates.
    app.Install(std::make_unique<NetSystem>());
}

}  // namespace vh
