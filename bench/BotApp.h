#pragma once
// A headless App for the benchmarks that watch a bot play: the build settings, the engine's
// systems, the extra systems asked for, the bots and the content, set to play one game type's
// endless mode.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"

namespace vh::bench {

// `extra` is installed after the engine's systems and before the bots.
inline std::unique_ptr<App> MakeBotApp(GameType type, std::unique_ptr<EngineSystem> extra = nullptr) {
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    if (!settings) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        std::exit(1);
    }
    auto app = std::make_unique<App>();
    app->SetService(std::make_shared<BuildSettings>(*settings));
    InstallEngine(*app);
    if (extra) app->Install(std::move(extra));
    auto bots = std::make_unique<BotSystem>();
    bots->on = true;
    app->Install(std::move(bots));
    RegisterContent(*app);
    app->store().SetInt(Keys::TypeGame, ToInt(type));
    app->store().SetString(Keys::OfflineMode, Keys::Endless);
    return app;
}

}  // namespace vh::bench
