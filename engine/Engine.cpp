#include "engine/Engine.h"

#include <memory>

#include "engine/core/App.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/CanvasSystem.h"

namespace vh {

void InstallEngine(App& app) {
    app.Install(std::make_unique<PhysicsSystem>());
    app.Install(std::make_unique<CanvasSystem>());
}

}  // namespace vh
