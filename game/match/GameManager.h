#pragma once
// The match controller of a gameplay scene: the match state, whether the scene is offline or
// online, the references to the scene's panels, texts and effect templates that other components
// use, the level's target, the offline gun's spawn, the in-match display, the level win check,
// the back key, pausing and leaving the scene, and the five-times-coins video offer.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {

class FollowCamera;
class Image;
class Player;
class RectTransform;
class Text;

class GameManager : public Component {
public:
    enum class StatusGame : int { Nothing = 0, SearchingForPlayer = 1, Start = 2, Playing = 3, End = 4 };
    enum class StatusNetwork : int { Offline = 0, Online = 1 };

    // Length of an online shooting turn and of an online survival match, seconds.
    static constexpr float kTurnSeconds = 60;
    static constexpr float kSurvivalSeconds = 90;

    // The scene's controller.
    static Ref<GameManager>& Instance() { return InstanceOf<GameManager>(); }

    // Offline or online scene (authored with the scene; no code changes it).
    StatusNetwork statusNetwork = StatusNetwork::Offline;
    // The scene's game type, read from its name at creation; nothing outside the gameplay scenes.
    std::optional<GameType> gameType;
    StatusGame statusGame = StatusGame::Nothing;
    // The gun this device controls.
    Ref<Player> mainPlayer;
    // The scene's follow camera; it registers itself on its first step.
    FollowCamera* camera = nullptr;
    // Skin index the offline gun was spawned from.
    int idSkin = 0;
    // Points needed to win the current level (shooting and survival).
    int maxScore = 0;
    // Length of the level's road or climb, world units (set at creation offline, authored online).
    float roadDistance = 0;
    // The current level was won.
    bool isWin = false;
    // The level win has not been counted yet.
    bool onceTime = true;
    // The start sequence has not been started for the current Start state.
    bool onceTime1 = true;
    // The end routine has not been started.
    bool onceTime2 = true;
    // The turn hand-over of online shooting is allowed.
    bool isHandleEndTurn = true;
    // Match clock of online shooting and survival.
    float timePlaying = 0;
    // Seconds spent waiting for players.
    float timeSearching = 0;
    // Time since the last online standings evaluation.
    float timeHanldeOnline = 0;
    // The quit penalty has not been taken yet (the application quits once).
    bool onceTimeQuit = true;
    // Spectating delay accumulator.
    float timeStartFocusCamera = 0;
    // Last race position sent by this client.
    int tempPosition = 0;
    // Current standings.
    std::vector<Ref<Player>> listToOrder;
    // The guns still in the room when the match ended, in slot order: the end routine places
    // these, so that a player who leaves after the end is still placed where the match left them.
    std::vector<Ref<Player>> listEndGame;
    // Last values written to the display; a text is rewritten only when its value differs.
    int temp1 = -1, temp2 = -1, temp3 = -1, temp4 = -1;
    // Current size of the progress bar, reference pixels.
    Vector2 vectorBarHandle;
    // The level or match progress bar, and its rectangle (taken from it at start).
    Image* progressBar = nullptr;
    RectTransform* progressBarRect = nullptr;

    // Templates used by the gun and the world.
    std::string vfx_spr;        // muzzle flash
    std::string vfx_explosion;  // explosion
    std::string bullet;         // the gun's (and the enemies') bullet

    // In-match display.
    GameObject* endlessPanel = nullptr;
    GameObject* levelPanel = nullptr;
    Text* levelText = nullptr;
    Text* countScoreText = nullptr;
    Text* bestCountScoreText = nullptr;
    Text* distanceText = nullptr;
    Text* bestDistanceText = nullptr;
    Text* waveText = nullptr;
    Text* countEnemyText = nullptr;
    Text* bulletText = nullptr;
    GameObject* pauseGamePanel = nullptr;
    // The waiting panel of online scenes.
    GameObject* timeSearchingForPlayer = nullptr;
    Text* timeSearchingText = nullptr;
    Text* statusNetworkText = nullptr;
    // End panel of an "Endless" run.
    GameObject* endGamePanel = nullptr;
    Text* coinEndGameText = nullptr;
    Text* countScoreEndGameText = nullptr;
    Text* bestCountScoreEndGameText = nullptr;
    Text* distanceEndGameText = nullptr;
    Text* bestDistanceEndGameText = nullptr;
    // End panel of a "Level" run.
    GameObject* endGameLevelModePanel = nullptr;
    Text* coinEndGameLevelModeText = nullptr;
    Text* resultGameText = nullptr;
    // The colour of the result, "WIN!" or "LOSE!".
    Color winColor{1, 1, 1, 1};
    Color loseColor{1, 1, 1, 1};
    GameObject* nextButtonGO = nullptr;
    // End panel of an online match.
    GameObject* endGameMultiplayerPanel = nullptr;
    Text* coinEndGameMultiplayerText = nullptr;
    Text* eloEndGameMultiplayerText = nullptr;
    Text* positionEndGameMultiplayerText = nullptr;
    // Shown while watching another player.
    GameObject* spectatingPanel = nullptr;
    // The turn display of online shooting.
    Image* backgroundPlayer = nullptr;
    Image* backgroundEnemy = nullptr;
    Text* myScoreText = nullptr;
    Text* enemyScoreText = nullptr;
    Text* namePlayerText = nullptr;
    Text* nameEnemyText = nullptr;
    GameObject* endTurnGO = nullptr;
    // Full-screen image the fades tint.
    Image* bgTranstation = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The animated dots of the waiting text.
    std::string GetConnectingDots();
    // The start sequence "READY" / "START".
    Routine HandleStatusGameStart();
    // Ends an online match on this client ("SetEndGame" arrived): the state becomes End, and the
    // room's guns as they stand at this moment are the ones the end routine places.
    void EndMatch();
    // The end of an online match: this player's place, coins and rating change.
    Routine HandleStatusGameEnd();
    // Quitting during the start sequence or play of an online match costs rating; online the
    // client then leaves the room service.
    void OnApplicationQuit() override;
    // Fades in from black over `time` unscaled seconds.
    Routine TranstationStartScene(float time);
    // Brings the time scale back to 1; its first step runs at once.
    Routine ReturnTimeScaleNormal();

    // Bound to buttons.
    void ResumeGame();
    void ExitGame();
    void RestartGame();
    void WatchAdsX5Coin();

private:
    // The stored offline mode, read as the scene starts (offline only).
    OfflineMode offlineMode = OfflineMode::None;

    void SpawnOfflineGun(GameType type);
    void ShowRecords(GameType type);
    void OfflineBackKey();
    void OnlineBackKey();
    void SearchingDisplay();
    void CloseRoom();
    void EndlessDisplay();
    void LevelDisplay();
    void ShowHitPoints(Player& gun);
    void ShowAmmunition(Player& gun);
    void SetProgress(float progress);
    void StateMachine();
    // Online play (GameManagerOnline.cpp).
    bool IsRaceScene() const;
    void OnlineDisplay();
    void OnlinePlaying();
    void EvaluateStandings();
    void Spectate();
    void EndOwnRun();
};

}  // namespace vh
