#include "automation/GamePrinters.h"

#include <ostream>

#include "automation/ScriptRunner.h"
#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

namespace {

const char* Name(Player::StatusPlayer s) {
    switch (s) {
        case Player::StatusPlayer::Nothing: return "Nothing";
        case Player::StatusPlayer::Start: return "Start";
        case Player::StatusPlayer::Playing: return "Playing";
        case Player::StatusPlayer::End: return "End";
    }
    return "?";
}

const char* Name(GameManager::StatusGame s) {
    switch (s) {
        case GameManager::StatusGame::Nothing: return "Nothing";
        case GameManager::StatusGame::SearchingForPlayer: return "SearchingForPlayer";
        case GameManager::StatusGame::Start: return "Start";
        case GameManager::StatusGame::Playing: return "Playing";
        case GameManager::StatusGame::End: return "End";
    }
    return "?";
}

const char* Name(ShowingAd s) {
    switch (s) {
        case ShowingAd::None: return "None";
        case ShowingAd::Interstitial: return "Interstitial";
        case ShowingAd::RewardedVideo: return "RewardedVideo";
    }
    return "?";
}

}  // namespace

void AddGamePrinters(ScriptRunner& runner) {
    runner.AddPrinter("gun", [](App& app, std::ostream& out) {
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        if (!gm || !gm->mainPlayer.IsSet()) {
            out << "gun: none" << std::endl;
            return;
        }
        const Player& p = *gm->mainPlayer;
        out << "gun state: " << Name(p.statusPlayer) << std::endl
            << "gun score: " << p.score << std::endl
            << "gun distance: " << p.distance << std::endl
            << "gun hp: " << p.hp << std::endl
            << "gun bullets: " << p.bullets << std::endl
            << "gun coins: " << p.coin << std::endl;
    });
    runner.AddPrinter("game", [](App& app, std::ostream& out) {
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        if (!gm) {
            out << "game: none" << std::endl;
            return;
        }
        out << "game state: " << Name(gm->statusGame) << std::endl
            << "game network: " << (gm->statusNetwork == GameManager::StatusNetwork::Online ? "Online" : "Offline")
            << std::endl
            << "game win: " << (gm->isWin ? "true" : "false") << std::endl
            << "game maxScore: " << gm->maxScore << std::endl
            << "game roadDistance: " << gm->roadDistance << std::endl;
    });
    // The frame and what the ads are doing: the stored load flags and the full-screen ad on screen.
    runner.AddPrinter("ads", [](App& app, std::ostream& out) {
        const AdSystem* ads = app.FindService<AdSystem>();
        const LocalAdNetwork* local = ads ? ads->LocalNetwork() : nullptr;
        out << "ads frame: " << app.time.frameCount << std::endl
            << "ads interstitial: " << app.store().GetString(Keys::RequestAds) << std::endl
            << "ads rewarded: " << app.store().GetString(Keys::RequestRewardAds) << std::endl
            << "ads showing: " << (local ? Name(local->Presentation().showing) : "None") << std::endl;
    });
}

}  // namespace vh
