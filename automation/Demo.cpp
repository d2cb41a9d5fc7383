#include "automation/Demo.h"

#include <cstdio>
#include <memory>
#include <string>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

namespace {

std::string Progress(int typeGame, const Player& gun, float seconds) {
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
    for (int t = 0; t < GameType::Count; ++t) {
        AppOptions options;
        options.seed = seed + static_cast<unsigned long>(t);
        App app(options);  // an in-memory profile: fresh, and gone after the run
        app.SetService(std::make_shared<BuildSettings>(settings));
        InstallEngine(app);
        auto bots = std::make_unique<BotSystem>();
        bots->on = true;
        app.Install(std::move(bots));
        RegisterContent(app);
        app.store().SetInt("TypeGame", t);
        app.store().SetString("OfflineMode", "Level");

        out << GameType::DisplayName(t) << ", level 1:" << std::endl;
        app.LoadScene(GameType::OfflineScene(t));
        const float limit = 180.0f;
        float played = 0;
        int lastSecond = 0;
        bool ended = false;
        while (played < limit && !ended) {
            app.Step();
            played += app.options.frameTime;
            Ref<GameManager>& gm = GameManager::Instance();
            if (!gm || !gm->mainPlayer) continue;
            const Player& gun = *gm->mainPlayer;
            ended = gun.statusPlayer == Player::StatusPlayer::End;
            if (static_cast<int>(played) > lastSecond) {
                lastSecond = static_cast<int>(played);
                out << Progress(t, gun, played) << std::endl;
            }
        }
        // Let the end panel come up.
        app.StepFrames(30);
        Ref<GameManager>& gm = GameManager::Instance();
        bool won = gm && gm->isWin;
        std::string coins = gm && gm->mainPlayer.IsSet() ? std::to_string(gm->mainPlayer->coin) : "0";
        if (!ended) out << "  " << GameType::DisplayName(t) << ": no result after " << limit << " s" << std::endl;
        out << "  result: " << (won ? "WIN!" : "LOSE!") << "  coins " << coins << "  next level unlocked: "
            << (app.store().GetString("LevelMode" + std::to_string(t) + "1") == "OK" ? "yes" : "no") << std::endl;
        if (!won) ++lost;
    }
    return lost;
}

}  // namespace vh
