/*
 * Plays one bot run per game type, each in an App of its own that is destroyed before the next
 * begins. For each run it prepares the App, lets PlayRun drive it while a callback prints
 * progress, then reads the App's store to see whether the next level was opened. The result counts
 * runs without a win, whether they ended or ran out of time.
 */
#include "automation/Demo.h"

#include <string>

#include <fmt/core.h>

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

// Seconds are padded to five characters, so 7 prints as "  7.0" and lines up with "120.0".
std::string Progress(GameType typeGame, const Player& gun, float seconds) {
    if (typeGame == GameType::Racing1 || typeGame == GameType::Racing2)
        return fmt::format("  {:5.1f} s  distance {:.1f} M", seconds, gun.distance);
    if (typeGame == GameType::Survival) return fmt::format("  {:5.1f} s  score {}  hp {}", seconds, gun.score, gun.hp);
    return fmt::format("  {:5.1f} s  score {}", seconds, gun.score);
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
        // The level number in the key counts from 0: 1 is the level printed as level 2.
        bool unlocked = app.store().GetString(Keys::LevelMode(ToInt(t), 1)) == Keys::Ok;
        if (run.ended)
            out << fmt::format("  result: {} in {:.1f} s, {} coins, level 2 {}", run.won ? "WIN!" : "LOSE!", run.seconds,
                               run.coins, unlocked ? "unlocked" : "still locked")
                << std::endl;
        else
            out << fmt::format("  result: no result after {:.0f} s", kLimit) << std::endl;
        if (!run.won) ++lost;
    }
    return lost;
}

}  // namespace vh
