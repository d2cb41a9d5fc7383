#include "automation/Demo.h"

#include <cstdio>
#include <string>

#include "automation/BotPlay.h"
#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"

namespace vh {

namespace {

// Seconds a run may take before the demo gives up on it.
constexpr float kLimit = 180;

std::string Progress(GameType typeGame, const Player& gun, float seconds) {
    char line[160];
    if (typeGame == GameType::Racing1 || typeGame == GameType::Racing2)
        std::snprintf(line, sizeof line, "  %5.1f s  distance %.1f M", seconds, gun.distance);
    else if (typeGame == GameType::Survival)
        std::snprintf(line, sizeof line, "  %5.1f s  score %d  hp %d", seconds, gun.score, gun.hp);
    else
        std::snprintf(line, sizeof line, "  %5.1f s  score %d", seconds, gun.score);
    return line;
}

}  // namespace

int RunBotDemo(const BuildSettings& settings, unsigned long seed, std::ostream& out) {
    int lost = 0;
    for (GameType t : kGameTypes) {
        AppOptions options;
        options.seed = seed + static_cast<unsigned long>(ToInt(t));
        App app(options);  // an in-memory profile: fresh, and gone after the run
        PrepareBotApp(app, settings);

        out << DisplayName(t) << ", level 1:" << std::endl;
        RunResult run = PlayRun(app, t, Keys::Level, kLimit, [&](const Player& gun, float seconds) {
            out << Progress(t, gun, seconds) << std::endl;
        });
        bool unlocked = app.store().GetString(Keys::LevelMode(ToInt(t), 1)) == Keys::Ok;
        char summary[160];
        if (run.ended)
            std::snprintf(summary, sizeof summary, "  result: %s in %.1f s, %d coins, level 2 %s",
                          run.won ? "WIN!" : "LOSE!", run.seconds, run.coins, unlocked ? "unlocked" : "still locked");
        else
            std::snprintf(summary, sizeof summary, "  result: no result after %.0f s", kLimit);
        out << summary << std::endl;
        if (!run.won) ++lost;
    }
    return lost;
}

}  // namespace vh
