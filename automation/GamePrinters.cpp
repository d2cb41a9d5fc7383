/*
 * Connects the game's state to the script runner: it registers print subjects that write "KEY:
 * value" lines and a command that steps frames until the match reaches a named state. The
 * enum-to-text functions serve both, since the command finds a state by comparing the script's
 * word with the printed name. Code that goes through GameManager::Instance calls app.MakeCurrent
 * first, so that the lookup is made with the scripted App current. The command keeps references to
 * the runner and the App, so both must outlive its use.
 */
#include "automation/GamePrinters.h"

#include <optional>
#include <ostream>
#include <string>

#include "automation/ScriptRunner.h"
#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"

namespace vh {

namespace {

const char* Name(Player::StatusPlayer s) {
    switch (s) {
        case Player::StatusPlayer::Nothing: return "Nothing";
        case Player::StatusPlayer::Start: return "Start";
        case Player::StatusPlayer::Playing: return "Playing";
        case Player::StatusPlayer::End: return "End";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// These strings are also the words until-game accepts, through StatusGameNamed, so changing one
// changes what scripts must write.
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

// The room as this client sees it: the room, its players, this client's part and the start slots.
void PrintRoom(App& app, std::ostream& out) {
    const NetClient& client = app.Service<NetService>().client();
    out << "game room: " << (client.InRoom() ? client.RoomName() : "none") << std::endl
        << "game players: " << client.PlayerCount() << std::endl
        << "game master: " << (client.IsMasterClient() ? "true" : "false") << std::endl;
    Ref<RoomManager>& room = RoomManager::Instance();
    // The connection lines above need only the client; the slot lines need a RoomManager and are
    // left out without one.
    if (!room) return;
    out << "game slot: " << room->currentID << std::endl
        << "game countPlayer: " << room->countPlayer << std::endl
        << "game listPlayer:";
    for (size_t i = 0; i < room->listPlayer.size(); ++i) {
        const Ref<Player>& gun = room->listPlayer[i];
        // An empty slot prints as "-", so the number before each name stays its index in
        // listPlayer: a filled slot 0 and an empty slot 1 give " 0=NAME 1=-".
        out << " " << i << "=" << (gun ? gun->namePlayer : "-");
    }
    out << std::endl;
}

// Tries each listed state against its printed name, case included. A state added to the enum must
// be added to this list as well as to Name, or scripts cannot wait for it.
std::optional<GameManager::StatusGame> StatusGameNamed(const std::string& name) {
    for (auto s : {GameManager::StatusGame::Nothing, GameManager::StatusGame::SearchingForPlayer,
                   GameManager::StatusGame::Start, GameManager::StatusGame::Playing, GameManager::StatusGame::End})
        if (name == Name(s)) return s;
    return std::nullopt;
}

}  // namespace

void AddGameCommands(ScriptRunner& runner, App& app) {
    ScriptRunner::Command untilGame;
    untilGame.usage = "until-game STATE [S]";
    // The counts leave out the command's own name, so the function below gets two or three words
    // and can read w[1] unchecked.
    untilGame.minArgs = 1;
    untilGame.maxArgs = 2;
    untilGame.run = [&runner, &app](const ScriptLine& line) {
        const auto& w = line.words;
        auto wanted = StatusGameNamed(w[1]);
        if (!wanted) return ScriptStatus::Fail("until-game: no match state named " + w[1]);
        float limit = 10;
        if (w.size() == 3) {
            // std::stof throws both for text that is no number and for one out of range; catching
            // it here turns either into a script error with a line number.
            try {
                limit = std::stof(w[2]);
            } catch (const std::exception&) {
                return ScriptStatus::Fail("until-game: S must be a number");
            }
            // The negated test also turns down NaN, which std::stof reads from "nan" and for which
            // limit >= 0 is false.
            if (!(limit >= 0)) return ScriptStatus::Fail("until-game: S must be a number");
        }
        // Looks the match up anew at each check, because the frames stepped in between may have
        // created it or ended it. No match counts as not reached.
        auto reached = [&] {
            app.MakeCurrent();
            Ref<GameManager>& gm = GameManager::Instance();
            return gm && gm->statusGame == *wanted;
        };
        // The limit is turned into a number of frames, so the wait depends on stepped frames and
        // not on the clock: 10 s at a frameTime of 0.02 is 500 frames.
        long frames = std::lround(limit / app.options.frameTime);
        // Steps one frame at a time so that the wait stops on the frame where the state appears.
        // If it already holds, no frame is run.
        for (long i = 0; i < frames && !app.quitRequested && !reached(); ++i) runner.StepFrames(1);
        // Checked again because the loop may also end at the limit or on a quit; a state reached
        // in the very last frame still counts.
        if (reached()) return ScriptStatus::Ok();
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        return ScriptStatus::Fail("match state " + w[1] + " not reached within " + w.back() + " s (it is " +
                                  (gm ? Name(gm->statusGame) : "no match") + ", the connection " +
                                  std::string(ToString(app.Service<NetService>().client().State())) + ")");
    };
    runner.AddCommand("until-game", std::move(untilGame));
}

void AddGamePrinters(ScriptRunner& runner) {
    runner.AddPrinter("gun", [](App& app, std::ostream& out) {
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        // The main player may be unset while a match exists, so both are checked before the
        // dereference below.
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
            << "gun coins: " << p.coin << std::endl
            << "gun place: " << p.positionGoal << std::endl;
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
        // The room lines follow only for an online match. PrintRoom relies on the MakeCurrent call
        // above for its RoomManager lookup.
        if (gm->statusNetwork == GameManager::StatusNetwork::Online) PrintRoom(app, out);
    });
    runner.AddPrinter("net", [](App& app, std::ostream& out) {
        const NetClient& client = app.Service<NetService>().client();
        out << "net state: " << ToString(client.State()) << std::endl
            << "net rtt: " << client.RoundTripTimeMs() << std::endl
            << "net sent: " << client.BytesSent() << std::endl
            << "net received: " << client.BytesReceived() << std::endl;
    });
    // The frame and what the ads are doing: the stored load flags and the full-screen ad on screen.
    runner.AddPrinter("ads", [](App& app, std::ostream& out) {
        // FindService may give null, and so may LocalNetwork. In both cases the other lines still
        // print and the ad on screen is reported as "None".
        const AdSystem* ads = app.FindService<AdSystem>();
        const LocalAdNetwork* local = ads ? ads->LocalNetwork() : nullptr;
        out << "ads frame: " << app.time.frameCount << std::endl
            << "ads interstitial: " << app.store().GetString(Keys::RequestAds) << std::endl
            << "ads rewarded: " << app.store().GetString(Keys::RequestRewardAds) << std::endl
            << "ads showing: " << (local ? Name(local->Presentation().showing) : "None") << std::endl;
    });
}

}  // namespace vh
