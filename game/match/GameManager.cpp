/*
 * Drives one gameplay scene from reading its mode and level target to leaving for the menu. Awake
 * has to run before Start, because Start spawns the offline gun and shows the records by the game
 * type that Awake took from the scene name. Update refreshes the display first and then steps the
 * match state, where one-shot flags keep the start and end routines from being started again on
 * later frames. The display methods share the remembered values temp1 to temp4, so two texts shown
 * in the same mode need different ones.
 */
#include "game/match/GameManager.h"

#include <string>

#include <fmt/core.h>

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
#include "game/foundation/SceneTransition.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/ListSkinGameplay.h"
#include "game/gun/Player.h"
#include "game/net/RoomManager.h"
#include "game/match/ConnectingDots.h"
#include "game/match/FollowCamera.h"
#include "game/world/SpawnEnemy2.h"

namespace vh {

namespace {
// Full width and height of the progress bar, reference pixels.
constexpr float kBarWidth = 770;
constexpr float kBarHeight = 40;

void Show(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Writes `value` through `format` only when it differs from the value last written.
template <class Format>
void WriteChanged(Text* text, int& remembered, int value, Format format) {
    // The remembered values start at -1, so a first value of 0 is still written. `format` is
    // called only past this check, so a frame without a change builds no string.
    if (value == remembered) return;
    remembered = value;
    SetText(text, format());
}

void PlayClick() {
    if (auto& sound = SoundManager::Instance()) sound->PlayClickRight();
}
}  // namespace

void GameManager::Awake() {
    Instance() = this;
    gameType = GameTypeOfScene(scene().name());
    // An online scene stops here: it keeps its authored roadDistance, and offlineMode stays None.
    // gameType is set before this because the online display and standings depend on it too.
    if (statusNetwork == StatusNetwork::Online) return;

    ProfileStore& store = app().store();
    offlineMode = StoredOfflineMode(store);
    if (offlineMode == OfflineMode::Endless) {
        Show(endlessPanel, true);
        Show(levelPanel, false);
    } else if (offlineMode == OfflineMode::Level) {
        Show(endlessPanel, false);
        Show(levelPanel, true);
    }

    // The stored level counts from 0. Level 3 shows as "LEVEL 4" and asks for 2 * 3 + 4 = 10
    // points in Shoot, 5 points in Survival, a road of 13 units in Racing1 and 11 in Racing2.
    int level = StoredCurrentLevel(store, StoredGameType(store));
    SetText(levelText, "LEVEL " + std::to_string(level + 1));
    if (!gameType) return;
    switch (*gameType) {
        case GameType::Shoot: maxScore = 2 * level + 4; break;
        case GameType::Racing1: roadDistance = 2.0f * level + 7; break;
        case GameType::Survival: maxScore = level + 2; break;
        case GameType::Racing2: roadDistance = 2.0f * level + 5; break;
    }
}

void GameManager::Start() {
    if (progressBar) progressBarRect = progressBar->GetComponent<RectTransform>();
    if (gameType) {
        if (statusNetwork == StatusNetwork::Offline) SpawnOfflineGun(*gameType);
        ShowRecords(*gameType);
    }
    if (bgTranstation) StartRoutine(TranstationStartScene(1));
    if (auto& ad = AdManager::Instance()) {
        ad->RequestInterstitialAd();
        ad->RequestRewardAdNormal();
    }
}

void GameManager::SpawnOfflineGun(GameType type) {
    idSkin = StoredSkinIndex(app().store());
    auto& skins = ListSkinGameplay::Instance();
    // An index outside the list leaves mainPlayer unset. EndlessDisplay and LevelDisplay check for
    // that, so the scene keeps running without a gun.
    if (!skins || idSkin < 0 || idSkin >= static_cast<int>(skins->listSkin.size())) {
        app().log.Error("no gun template for skin index " + std::to_string(idSkin));
        return;
    }
    const std::string& name = skins->listSkin[idSkin];
    Ref<GameObject> gun;
    if (type == GameType::Survival) {
        gun = scene().Instantiate(name);
    } else if (Ref<GameObject> peek = app().PeekTemplate(name); peek && peek->GetComponent<Player>()) {
        // The start pose is read from the template before a copy exists, so the gun is created in
        // place instead of being moved afterwards. A template without a Player component spawns
        // nothing here.
        const Player& pose = *peek->GetComponent<Player>();
        Vector3 position = type == GameType::Shoot     ? pose.startPositionOnline1
                           : type == GameType::Racing1 ? pose.startPositionOnline2
                                                       : pose.startPositionOnline4;
        Vector3 rotation = type == GameType::Shoot     ? pose.startRotationOnline1
                           : type == GameType::Racing1 ? pose.startRotationOnline2
                                                       : pose.startRotationOnline4;
        gun = scene().Instantiate(name, position, Quaternion::Euler(rotation));
    }
    if (gun) mainPlayer = gun->GetComponent<Player>();
}

// The two score modes share one text and the two races another, but each game type has its own
// stored record. This runs for online scenes as well.
void GameManager::ShowRecords(GameType type) {
    ProfileStore& store = app().store();
    switch (type) {
        case GameType::Shoot: SetText(bestCountScoreText, std::to_string(store.GetInt(Keys::BestScore1))); break;
        case GameType::Racing1: SetText(bestDistanceText, Metres(store.GetFloat(Keys::BestDistance1))); break;
        case GameType::Survival: SetText(bestCountScoreText, std::to_string(store.GetInt(Keys::BestScore2))); break;
        case GameType::Racing2: SetText(bestDistanceText, Metres(store.GetFloat(Keys::BestDistance2))); break;
    }
}

void GameManager::Update() {
    if (statusNetwork == StatusNetwork::Offline) {
        OfflineBackKey();
        if (offlineMode == OfflineMode::Endless) EndlessDisplay();
        else if (offlineMode == OfflineMode::Level) LevelDisplay();
    } else {
        OnlineDisplay();
    }
    StateMachine();
}

void GameManager::OfflineBackKey() {
    if (!app().input.BackKeyDown()) return;
    Show(pauseGamePanel, true);
    // The time scale stays at 0 until ResumeGame, ExitGame or RestartGame starts the routine that
    // restores it.
    app().time.timeScale = 0;
    PlayClick();
}

void GameManager::EndlessDisplay() {
    if (!mainPlayer || !gameType) return;
    Player& gun = *mainPlayer;
    auto score = [&] { return std::to_string(gun.score); };
    auto metres = [&] { return Metres(gun.distance); };
    switch (*gameType) {
        case GameType::Shoot: WriteChanged(countScoreText, temp1, gun.score, score); break;
        // Only the whole part of the distance is compared: moving from 12.3 to 12.9 leaves the
        // text alone, and reaching 13.0 rewrites it.
        case GameType::Racing1: WriteChanged(distanceText, temp1, Mathf::Truncate(gun.distance), metres); break;
        case GameType::Survival: {
            WriteChanged(countScoreText, temp1, gun.score, score);
            if (auto& waves = SpawnEnemy2::Instance()) {
                SpawnEnemy2& spawner = *waves;
                WriteChanged(waveText, temp2, spawner.wave, [&] { return "WAVE " + std::to_string(spawner.wave); });
                WriteChanged(countEnemyText, temp3, spawner.countEnemy, [&] {
                    return std::to_string(spawner.countEnemy) + "/" + std::to_string(spawner.maxEnemy);
                });
            }
            ShowHitPoints(gun);
            break;
        }
        case GameType::Racing2:
            ShowAmmunition(gun);
            // Distance uses temp2 here, unlike in Racing1, because ShowAmmunition already keeps
            // the bullet count in temp1. Sharing one value would make the two texts overwrite each
            // other's memory and be rewritten nearly every frame.
            WriteChanged(distanceText, temp2, Mathf::Truncate(gun.distance), metres);
            break;
    }
}

void GameManager::LevelDisplay() {
    if (!gameType) return;
    GameType type = *gameType;
    float progress = 0;
    if (mainPlayer) {
        Player& gun = *mainPlayer;
        if (type == GameType::Racing1 || type == GameType::Racing2) {
            // The bar is full 2 units before the end of the road: with roadDistance 7, a distance
            // of 2.5 gives 2.5 / 5 = 0.5. Races only fill the bar here; the win check below is for
            // the score modes.
            progress = gun.distance / (roadDistance - 2);
        } else {
            progress = static_cast<float>(gun.score) / static_cast<float>(maxScore);
            // Two hits in one frame can step over the target, so the win is "at least".
            // A run that has already ended cannot win any more.
            if (gun.score >= maxScore && onceTime && gun.statusPlayer != Player::StatusPlayer::End) {
                // onceTime makes the win count once, although the score stays at or above the
                // target on later frames. isWin is set before the gun's state becomes End, so code
                // that reacts to End can already read the result.
                RecordLevelWon(app().store());
                isWin = true;
                gun.statusPlayer = Player::StatusPlayer::End;
                onceTime = false;
            }
        }
    }
    // Without a gun, progress is still 0 and the bar is drawn empty.
    SetProgress(progress);
    if (!mainPlayer) return;
    Player& gun = *mainPlayer;
    if (type == GameType::Survival) ShowHitPoints(gun);
    if (type == GameType::Racing2) ShowAmmunition(gun);
}

void GameManager::ShowHitPoints(Player& gun) {
    WriteChanged(gun.hpText, temp4, gun.hp, [&] { return std::to_string(gun.hp); });
}

void GameManager::ShowAmmunition(Player& gun) {
    WriteChanged(bulletText, temp1, gun.bullets,
                 [&] { return std::to_string(gun.bullets) + "/" + std::to_string(gun.maxBullet); });
}

void GameManager::SetProgress(float progress) {
    // Clamping keeps the bar within its frame when the score or distance passes the target. A
    // progress of 0.5 gives a width of 385, and 1.2 gives the full 770.
    vectorBarHandle = {Mathf::Lerp(0, kBarWidth, Mathf::Clamp01(progress)), kBarHeight};
    if (progressBarRect) progressBarRect->sizeDelta = vectorBarHandle;
}

void GameManager::StateMachine() {
    switch (statusGame) {
        case StatusGame::Nothing: OnlineBackKey(); break;
        case StatusGame::SearchingForPlayer:
            OnlineBackKey();
            SearchingDisplay();
            break;
        case StatusGame::Start:
            // The state stays Start for many frames while the routine waits, so the flag limits
            // this block to one run. An open pause panel is closed first, which also restores the
            // time scale.
            if (onceTime1) {
                if (pauseGamePanel && pauseGamePanel->activeSelf()) ResumeGame();
                StartRoutine(HandleStatusGameStart());
                CloseRoom();
                onceTime1 = false;
            }
            break;
        case StatusGame::Playing:
            if (statusNetwork == StatusNetwork::Online) OnlinePlaying();
            break;
        case StatusGame::End:
            if (onceTime2) {
                if (statusNetwork == StatusNetwork::Online) EndOwnRun();
                // The routine waits 0.4 seconds before it works out places, which gives the gun
                // ended just above time to settle its run.
                StartRoutine(HandleStatusGameEnd());
                CountFinishedRun(app().store());
                // Spectate is reached only in the Playing state, so it cannot point the camera at
                // a gun again after this.
                if (camera) camera->target.Reset();
                onceTime2 = false;
            }
            break;
        default: break;
    }
}

// Unlike the offline version, this opens the panel without touching the time scale, since the
// other players' match does not stop. StateMachine calls it only in the Nothing and
// SearchingForPlayer states.
void GameManager::OnlineBackKey() {
    if (statusNetwork != StatusNetwork::Online || !app().input.BackKeyDown()) return;
    Show(pauseGamePanel, true);
    PlayClick();
}

void GameManager::SearchingDisplay() {
    if (statusNetwork != StatusNetwork::Online) return;
    timeSearching += app().time.deltaTime;
    // 75.8 seconds becomes 75 and shows as "01:15". Minutes are not wrapped into hours, so a full
    // hour reads "60:00".
    int s = Mathf::Truncate(timeSearching);
    SetText(timeSearchingText, fmt::format("{:02}:{:02}", s / 60, s % 60));
    int countPlayer = RoomManager::Instance() ? RoomManager::Instance()->countPlayer : 0;
    SetText(statusNetworkText, fmt::format("SEARCHING FOR PLAYER [{}/{}]{}", countPlayer,
                                           app().store().GetInt(Keys::SizeRoom), GetConnectingDots()));
}

void GameManager::CloseRoom() {
    if (statusNetwork != StatusNetwork::Online) return;
    NetClient& client = app().Service<NetService>().client();
    // Every online client gets here when its start sequence begins, but only the master client
    // changes the room.
    if (client.IsMasterClient()) client.SetRoomOpen(false);
}

// The clock is unscaled, so the dots do not depend on the time scale.
std::string GameManager::GetConnectingDots() { return ConnectingDots(app().time.UnscaledSinceLevelLoad()); }

Routine GameManager::HandleStatusGameStart() {
    co_await WaitSeconds{0.5f};
    Show(timeSearchingForPlayer, false);
    SetText(statusNetworkText, "READY");
    co_await WaitSeconds{1.0f};
    SetText(statusNetworkText, "START");
    co_await WaitSeconds{0.5f};
    // The waiting object was hidden at the first step; its parent panel stays until "START" has
    // been shown for half a second.
    if (timeSearchingForPlayer)
        if (Transform* panel = timeSearchingForPlayer->transform().parent()) panel->gameObject().SetActive(false);
    // In online shooting mainPlayer can point at another player's gun while that player has the
    // turn, so the check keeps this client from starting a gun that is not its own.
    if (mainPlayer && mainPlayer->isMainPlayer) mainPlayer->statusPlayer = Player::StatusPlayer::Playing;
    statusGame = StatusGame::Playing;
}

Routine GameManager::TranstationStartScene(float time) { return FadeIn(bgTranstation, time); }

Routine GameManager::ReturnTimeScaleNormal() { return RestoreTimeScale(app()); }

void GameManager::ResumeGame() {
    PlayClick();
    Show(pauseGamePanel, false);
    StartRoutine(ReturnTimeScaleNormal());
}

void GameManager::ExitGame() {
    app().Service<NetService>().client().Disconnect();
    PlayClick();
    app().LoadScene(kMenuScene);
    // The time scale is not tied to the scene, so leaving from the pause panel would otherwise
    // carry the 0 into the menu.
    StartRoutine(ReturnTimeScaleNormal());
    if (auto& ad = AdManager::Instance()) ad->ShowInterstitialAd();
}

// A restart from the pause panel starts a running game: the time scale outlives the scene, and
// the fresh scene has no pause panel open to resume it.
void GameManager::RestartGame() {
    PlayClick();
    if (!gameType) return;
    // Only an online scene has a room to leave before it reloads.
    if (statusNetwork == StatusNetwork::Online) app().Service<NetService>().client().Disconnect();
    app().LoadScene(scene().name());
    StartRoutine(ReturnTimeScaleNormal());
}

void GameManager::WatchAdsX5Coin() {
    // The value is stored first, so it is already in the profile when the ad manager takes over.
    app().store().SetInt(Keys::VideoAdRewarded, 1);
    if (auto& ad = AdManager::Instance()) ad->ShowRewardAdNormal();
    PlayClick();
}

}  // namespace vh
