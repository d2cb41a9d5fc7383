// The online side of the match controller: the match display during play, the standings
// evaluation five times a second (places, spectating, the ending rules), the end of the match
// with the place, coins and rating, and the rating penalty for quitting a running match.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/foundation/DisplayText.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/FollowCamera.h"
#include "game/match/GameManager.h"
#include "game/match/MatchResult.h"
#include "game/match/Standings.h"
#include "game/net/RoomManager.h"

namespace vh {

namespace {
// Seconds between two standings evaluations.
constexpr float kEvaluateEvery = 0.2f;
// The spectating delay grows by this fixed step per evaluation and switches past 1.
constexpr float kFocusStep = 0.2f;
constexpr float kFocusAfter = 1.0f;

Guns* RoomGuns() {
    auto& room = RoomManager::Instance();
    return room ? &room->listPlayer : nullptr;
}

// The room's guns that were ever set, in slot order (destroyed ones keep their last values).
Guns Entries(const Guns& list) {
    Guns out;
    for (const Ref<Player>& gun : list)
        if (gun.IsSet()) out.push_back(gun);
    return out;
}

Ref<Player> OwnGun(const Guns& guns) {
    for (const Ref<Player>& gun : guns)
        if (gun->isMainPlayer) return gun;
    return nullptr;
}
}  // namespace

bool GameManager::IsRaceScene() const { return gameType == GameType::Racing1 || gameType == GameType::Racing2; }

void GameManager::OnlineDisplay() {
    if (!progressBar) return;
    float progress = 0;
    if (mainPlayer) {
        Player& gun = *mainPlayer;
        if (IsRaceScene()) progress = gun.distance / (roadDistance - 2);
        if (gameType == GameType::Racing2 && gun.bullets != temp1) {
            temp1 = gun.bullets;
            SetText(bulletText, std::to_string(gun.bullets) + "/" + std::to_string(gun.maxBullet));
        }
        if (gameType == GameType::Shoot) progress = timePlaying / kTurnSeconds;
        if (gameType == GameType::Survival) progress = timePlaying / kSurvivalSeconds;
    }
    SetProgress(progress);
}

void GameManager::OnlinePlaying() {
    timeHanldeOnline += app().time.deltaTime;
    if (timeHanldeOnline <= kEvaluateEvery) return;
    EvaluateStandings();
    timeHanldeOnline = 0;
}

void GameManager::EvaluateStandings() {
    Guns* list = RoomGuns();
    if (!list || !mainPlayer) return;
    // A gun whose player left stays in the list until this cleanup, one per evaluation.
    auto gone = std::find_if(list->begin(), list->end(), [](const Ref<Player>& gun) { return !gun; });
    if (gone != list->end()) list->erase(gone);

    Guns entries = Entries(*list);
    if (IsRaceScene()) {
        listToOrder = OrderedByDistance(entries);
        Ref<Player> own = OwnGun(listToOrder);
        if (own && own->statusPlayer != Player::StatusPlayer::Start) {
            int place = static_cast<int>(std::find(listToOrder.begin(), listToOrder.end(), own) - listToOrder.begin()) + 1;
            if (place != tempPosition) {
                own->SyncPosition_RPC(place);
                tempPosition = place;
            }
        }
        if (own && own->statusPlayer == Player::StatusPlayer::End) Spectate();
        listToOrder = OrderedByDistance(listToOrder);
    } else {
        listToOrder = OrderedByScore(entries);
    }
    if (MatchIsOver(listToOrder, list->size(), gameType == GameType::Shoot)) mainPlayer->SetEndGame_RPC();
}

void GameManager::Spectate() {
    listToOrder = RunningFirst(listToOrder);
    timeStartFocusCamera += kFocusStep;
    if (timeStartFocusCamera <= kFocusAfter || !camera || listToOrder.empty()) return;
    Player& leader = *listToOrder.front();
    if (camera->target == &leader.transform()) return;
    if (spectatingPanel) {
        spectatingPanel->SetActive(true);
        Transform& panel = spectatingPanel->transform();
        if (panel.childCount() > 1) SetText(panel.GetChild(1).gameObject().GetComponent<Text>(), leader.namePlayer);
    }
    camera->onceTime1 = true;
    if (Transform* point = leader.transform().Find("FirstPositionCamera")) camera->transform().SetPosition(point->position());
    camera->target = &leader.transform();
}

// "SetEndGame" ends the gun it was addressed to; this client's own gun, if it is still running,
// ends with the match too, so that it settles its run (coins, and its final distance or score
// sent to the room) before the places are worked out.
void GameManager::EndOwnRun() {
    Guns* list = RoomGuns();
    if (!list) return;
    if (Ref<Player> own = OwnGun(Present(*list)); own && own->statusPlayer != Player::StatusPlayer::End)
        own->statusPlayer = Player::StatusPlayer::End;
}

void GameManager::EndMatch() {
    // Only the first "SetEndGame" of a match takes the standings; the ones that follow it change
    // nothing.
    if (statusGame != StatusGame::End) {
        Guns* list = RoomGuns();
        listEndGame = list ? Present(*list) : Guns{};
    }
    statusGame = StatusGame::End;
}

Routine GameManager::HandleStatusGameEnd() {
    co_await WaitSeconds{0.4f};
    if (endGameMultiplayerPanel) endGameMultiplayerPanel->SetActive(true);
    // The guns that were in the room when the match ended, in slot order: a player who had left
    // before is not placed, one who leaves during the wait keeps the last values it sent, and
    // equal results are placed in the same order on every client.
    const Guns& present = listEndGame;
    if (present.size() == 1) {
        // The last one in the room wins; in the shooting match the controller may be pointing at
        // the gun whose turn it was.
        if (Ref<Player> own = OwnGun(present)) mainPlayer = own;
        if (mainPlayer) mainPlayer->positionGoal = 1;
    } else if (!present.empty()) {
        listToOrder = IsRaceScene() ? OrderedByDistance(present) : OrderedByScore(present);
        if (Ref<Player> own = OwnGun(listToOrder)) {
            mainPlayer = own;
            own->positionGoal = static_cast<int>(std::find(listToOrder.begin(), listToOrder.end(), own) - listToOrder.begin()) + 1;
        }
    }
    if (mainPlayer) {
        const int place = mainPlayer->positionGoal;
        SetText(positionEndGameMultiplayerText, PlaceText(place));
        SetText(coinEndGameMultiplayerText, std::to_string(mainPlayer->coin));
        ProfileStore& store = app().store();
        const int change = RatingChange(store.GetInt(Keys::SizeRoom), place);
        StoreMatchRating(store, change);
        SetText(eloEndGameMultiplayerText, RatingText(store.GetInt(Keys::Elo), change));
    }
    co_await WaitSeconds{0.2f};
    if (auto& ad = AdManager::Instance()) ad->ShowInterstitialAd();
}

void GameManager::OnApplicationQuit() {
    if (statusNetwork != StatusNetwork::Online || !onceTimeQuit) return;
    onceTimeQuit = false;
    // The penalty is stored (durably, as every profile write) before the room hears of the leave.
    // A player whose connection to the room has already ended leaves no match behind: the match
    // was lost to the network, not quit.
    NetClient& client = app().Service<NetService>().client();
    if ((statusGame == StatusGame::Start || statusGame == StatusGame::Playing) && client.InRoom())
        StoreQuitPenalty(app().store());
    client.Disconnect();
}

}  // namespace vh
