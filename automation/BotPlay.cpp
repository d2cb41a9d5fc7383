/*
 * Sets up an App for bots and plays one offline run to a result. PrepareBotApp readies the App
 * that PlayRun then steps frame by frame, watching the main gun's status and reading the outcome
 * from the GameManager after some closing frames.
 */
#include "automation/BotPlay.h"

#include <memory>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

namespace {
// Frames the end panel takes to come up after the run ended.
constexpr int kEndFrames = 30;
}  // namespace

void PrepareBotApp(App& app, const BuildSettings& settings) {
    app.SetService(std::make_shared<BuildSettings>(settings));
    InstallEngine(app);
    auto bots = std::make_unique<BotSystem>();
    // Set before the move, which leaves bots empty.
    bots->on = true;
    app.Install(std::move(bots));
    RegisterContent(app);
}

RunResult PlayRun(App& app, GameType typeGame, const std::string& mode, float limit,
                  const std::function<void(const Player& gun, float seconds)>& everySecond) {
    app.store().SetInt(Keys::TypeGame, ToInt(typeGame));
    app.store().SetString(Keys::OfflineMode, mode);
    app.LoadScene(OfflineScene(typeGame));

    RunResult result;
    // The limit counts unscaled time, so that a run left paused still stops.
    const double start = app.time.time, unscaledStart = app.time.unscaledTime;
    int lastSecond = 0;
    while (!result.ended && app.time.unscaledTime - unscaledStart < limit && !app.quitRequested) {
        app.Step();
        result.seconds = static_cast<float>(app.time.time - start);
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        // With no manager or gun yet, the frame still counts towards the limit, so the wait is
        // bounded by it.
        if (!gm || !gm->mainPlayer.IsSet()) continue;
        const Player& gun = *gm->mainPlayer;
        result.ended = gun.statusPlayer == Player::StatusPlayer::End;
        // Fires once per crossing: 1.98 to 2.01 gives one call, and a jump from 1.9 to 4.1 also
        // gives one, not three.
        if (static_cast<int>(result.seconds) > lastSecond) {
            lastSecond = static_cast<int>(result.seconds);
            if (everySecond) everySecond(gun, result.seconds);
        }
    }
    // These frames are left out of result.seconds, which was last set in the loop.
    app.StepFrames(kEndFrames);

    app.MakeCurrent();
    Ref<GameManager>& gm = GameManager::Instance();
    result.won = gm && gm->isWin;
    result.coins = gm && gm->mainPlayer.IsSet() ? gm->mainPlayer->coin : 0;
    return result;
}

}  // namespace vh
