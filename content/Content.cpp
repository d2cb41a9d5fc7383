/*
 * Hands the App the remote-call catalogue, then the templates, then the scenes, whose builders are
 * passed as callbacks.
 */
#include "content/Content.h"

#include <string>

#include "engine/core/App.h"
#include "game/net/RpcCatalogue.h"

namespace vh {

void RegisterContent(App& app) {
    InstallRpcCatalogue(app);
    RegisterSoundTemplates(app);
    RegisterGunTemplates(app);
    RegisterWorldTemplates(app);
    app.RegisterScene("Splash", BuildSplash);
    app.RegisterScene("Menu", BuildMenu);
    for (int t = 0; t < 4; ++t)
        app.RegisterScene("Gameplay" + std::to_string(t + 1), [t](Scene& s) {
            BuildGameplay(s, t);
            BuildWorld(s, t);
        });
    // A second loop, so that the four online scenes follow all the offline ones and take indices 6
    // to 9.
    for (int t = 0; t < 4; ++t)
        app.RegisterScene("Gameplay" + std::to_string(t + 1) + "Multiplayer", [t](Scene& s) { BuildOnlineGameplay(s, t); });
}

}  // namespace vh
