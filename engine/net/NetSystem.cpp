/*
 * Before each update, passes the App's unscaled time to its NetService pump.
 */
#include "engine/net/NetSystem.h"

#include "engine/core/App.h"
#include "engine/net/NetService.h"

namespace vh {

void NetSystem::BeforeUpdate(Scene& scene) {
    App& app = scene.app();
    app.Service<NetService>().Pump(app.time.unscaledTime);
}

}  // namespace vh
