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
    app.Install(std::make_unique<CanvasSystem>());
    // Ad events reach the game after the canvas took its clicks and before the updates.
    app.Install(std::make_unique<AdSystem>());
    // Network callbacks, remote calls and streams arrive between input and the updates.
    app.Install(std::make_unique<NetSystem>());
}

}  // namespace vh
