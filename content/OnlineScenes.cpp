// The online gameplay scenes "Gameplay1Multiplayer".."Gameplay4Multiplayer": the offline scene
// of the game type with its controller set online, the matchmaking connector, the room manager
// with the start slots of rooms of up to six, and the online display: the waiting panel with its
// clock and status line, the connection label, the frame-rate and ping labels, the match bar,
// the race markers, the turn display of the shooting type, the spectating strip, the online
// end panel and the notice of online play that cannot go on.
#include <string>

#include "content/Content.h"
#include "content/MenuCanvas.h"
#include "content/SkinTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/NetworkView.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameType.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkStatusLabel.h"
#include "game/match/Progress.h"
#include "game/match/ShowFPS.h"
#include "game/match/ShowPing.h"
#include "game/net/ConnectionNotice.h"
#include "game/net/MatchmakingConnector.h"
#include "game/net/RoomManager.h"

namespace vh {

using namespace menuui;

namespace {

// Rooms of up to six players.
constexpr int kSlots = 6;
// The room manager's scene object id, the same on every client.
constexpr int kRoomManagerViewId = 1;
// Length of an online race's road and climb, world units.
constexpr float kOnlineRoad = 30;
constexpr float kOnlineClimb = 24;
// The start slots around the game type's start point: the racers line up one behind the other
// along the road, the climbers stand in the two lanes, in pairs one beside the other; in the
// shooting range slot 0 is the firing spot and the others wait behind it.
constexpr float kRaceSlotGap = 1.5f;
constexpr float kClimbLane = 0.65f;
constexpr float kClimbPairGap = 1.1f;
constexpr Vector3 kShootWaitingSpot{0, 0, -2.2f};
constexpr float kShootWaitingGap = 1.1f;
constexpr float kBarWidth = 770, kBarHeight = 40;
constexpr Color kBarFill{1.0f, 0.7f, 0.18f, 1.0f};
constexpr Color kRival{0.35f, 0.62f, 1.0f, 1.0f};
// The status labels' backing: the cards' dark blue, a little see-through.
constexpr Color kChip{0.12f, 0.15f, 0.23f, 0.78f};
constexpr Vector2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0};

std::vector<Vector3> StartSlots(GameType type) {
    Vector3 start = Tuning(type).startPosition;
    std::vector<Vector3> slots;
    for (int i = 0; i < kSlots; ++i) {
        switch (type) {
            case GameType::Shoot:
                slots.push_back(i == 0 ? start
                                       : start + kShootWaitingSpot + Vector3{kShootWaitingGap * ((i - 1) - 2), 0, 0});
                break;
            case GameType::Racing1: slots.push_back(start - Vector3{0, 0, kRaceSlotGap * i}); break;
            case GameType::Racing2:
                slots.push_back(start + Vector3{kClimbPairGap * (i / 2), 0, i % 2 == 0 ? kClimbLane : -kClimbLane});
                break;
            case GameType::Survival: slots.push_back(start); break;
        }
    }
    return slots;
}

void AddRoomManager(Scene& scene, GameType type) {
    GameObject& object = scene.CreateObject("RoomManager");
    object.AddComponent<NetworkView>().sceneViewId = kRoomManagerViewId;
    auto& room = object.AddComponent<RoomManager>();
    room.typeGameplay = static_cast<RoomManager::TypeGameplay>(ToInt(type));
    room.startPositionPlayer = StartSlots(type);
    room.startRotationPlayer = Tuning(type).startRotation;
    room.listPlayer.resize(kSlots);
}

// The waiting panel: the clock (shown once the client is in a room) and the status line.
void BuildWaitingPanel(Scene& scene, GameObject& canvas, GameManager& m) {
    GameObject& panel = MakeStretched(scene, canvas, "WaitingPanel");
    panel.AddComponent<Image>().color = Palette::backdrop;
    // The card is drawn behind the clock and the status line, which are the panel's own children:
    // the match flow hides the whole panel, backdrop and all, as the clock's parent.
    MakeImage(scene, panel, "WaitingCard", {{0, 40}, {720, 260}}, Palette::card, "", kCardCorner);
    GameObject& clock = MakeRect(scene, panel, "timeSearchingForPlayer", {{0, 90}, {400, 100}});
    m.timeSearchingForPlayer = &clock;
    m.timeSearchingText = &MakeText(scene, clock, "timeSearchingText", "00:00", {{0, 0}, {400, 100}},
                                    {.fontSize = 80, .color = Palette::gold, .bold = true});
    clock.SetActive(false);
    m.statusNetworkText =
        &MakeText(scene, panel, "statusNetworkText", "", {{0, -22}, {680, 60}}, {.fontSize = 34, .bold = true});
}

// The connection label and the frame-rate and ping labels along the top edge, each set in white
// on a dark chip of its own so that it reads over the bright sky as well as over the road. The
// connection's longer states take two lines.
void BuildStatusLabels(Scene& scene, GameObject& canvas) {
    GameObject& left = MakeImage(scene, canvas, "ConnectionChip", {{123, -34}, {226, 52}, kTopLeft}, kChip, "", 20)
                           .gameObject();
    Text& connection =
        MakeText(scene, left, "NetworkStatusLabel", "", {{0, 0}, {210, 48}}, {.fontSize = 18, .bold = true});
    connection.gameObject().AddComponent<NetworkStatusLabel>().statusNetworkText = &connection;
    GameObject& right =
        MakeImage(scene, canvas, "RateChip", {{-123, -30}, {226, 40}, kTopRight}, kChip, "", 20).gameObject();
    Text& fps = MakeText(scene, right, "fpsText", "", {{-52, 0}, {100, 30}}, {.fontSize = 18, .bold = true});
    fps.gameObject().AddComponent<ShowFPS>().fpsText = &fps;
    Text& ping = MakeText(scene, right, "pingText", "", {{54, 0}, {110, 30}}, {.fontSize = 18, .bold = true});
    ping.gameObject().AddComponent<ShowPing>();
    for (GameObject* chip : {&left, &right}) chip->GetComponent<Image>()->raycastTarget = false;
}

// The match bar: the race's progress, or the clock of the shooting turn and the survival match.
void BuildMatchBar(Scene& scene, GameObject& canvas, GameManager& m) {
    GameObject& frame = MakeImage(scene, canvas, "MatchBarFrame", {{0, -40}, {kBarWidth + 16, kBarHeight + 16}, kTop},
                                  Palette::card, "", (kBarHeight + 16) / 2)
                            .gameObject();
    Image& bar = MakeImage(scene, frame, "progressBar", {{8, 0}, {0, kBarHeight}, {0, 0.5f}}, kBarFill, "", kBarHeight / 2);
    bar.gameObject().GetComponent<RectTransform>()->pivot = {0, 0.5f};
    bar.raycastTarget = false;
    m.progressBar = &bar;
}

// Two markers on a track under the match bar: this player's and the opponent's.
void BuildRaceMarkers(Scene& scene, GameObject& canvas) {
    GameObject& track = MakeImage(scene, canvas, "RaceTrack", {{0, -100}, {620, 12}, kTop}, Palette::cardRaised, "", 6)
                            .gameObject();
    auto& progress = track.AddComponent<Progress>();
    progress.minPosX = -300;
    progress.maxPosX = 300;
    progress.enemyRect = MakeImage(scene, track, "enemyRect", {{-300, 0}, {30, 30}}, kRival, "round")
                             .gameObject()
                             .GetComponent<RectTransform>();
    progress.playerRect = MakeImage(scene, track, "playerRect", {{-300, 0}, {34, 34}}, Palette::play, "round")
                              .gameObject()
                              .GetComponent<RectTransform>();
}

// The turn display of the shooting type: this player's card at the left, the opponent's at the
// right (the one whose turn it is shown at full strength), and the end-of-turn banner.
void BuildTurnDisplay(Scene& scene, GameObject& canvas, GameManager& m) {
    auto side = [&](const char* background, const char* name, const char* score, Vector2 anchor, float x, Color tint,
                    Image*& image, Text*& nameText, Text*& scoreText) {
        image = &MakeImage(scene, canvas, background, {{x, -120}, {240, 110}, anchor}, tint, "", kCardCorner);
        nameText = &MakeText(scene, image->gameObject(), name, "", {{0, 22}, {220, 36}},
                             {.fontSize = kBodySize, .bold = true});
        scoreText =
            &MakeText(scene, image->gameObject(), score, "0", {{0, -22}, {220, 50}}, {.fontSize = 44, .bold = true});
    };
    side("backgroundPlayer", "namePlayerText", "myScoreText", kTopLeft, 150, Palette::play, m.backgroundPlayer,
         m.namePlayerText, m.myScoreText);
    side("backgroundEnemy", "nameEnemyText", "enemyScoreText", kTopRight, -150, kRival, m.backgroundEnemy,
         m.nameEnemyText, m.enemyScoreText);
    GameObject& banner =
        MakeImage(scene, canvas, "endTurnGO", {{0, 60}, {560, 110}}, Palette::card, "", kCardCorner).gameObject();
    MakeText(scene, banner, "EndTurnText", "END OF TURN", {{0, 0}, {520, 80}},
             {.fontSize = 56, .color = Palette::gold, .bold = true});
    banner.SetActive(false);
    m.endTurnGO = &banner;
}

// Shown while watching another player's gun: its name is the text of the second child.
void BuildSpectatingPanel(Scene& scene, GameObject& canvas, GameManager& m) {
    GameObject& strip = MakeImage(scene, canvas, "spectatingPanel", {{0, kBannerHeight + 50}, {460, 80}, kBottom},
                                  Palette::card, "", kCardCorner)
                            .gameObject();
    MakeText(scene, strip, "SpectatingCaption", "SPECTATING", {{0, 18}, {420, 30}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    MakeText(scene, strip, "SpectatingName", "", {{0, -14}, {420, 40}}, {.fontSize = kBodySize, .bold = true});
    strip.SetActive(false);
    m.spectatingPanel = &strip;
}

// The end of an online match: the place, the coins and the rating with its change. The card
// leaves the title a clear line above the large place.
void BuildOnlineEndPanel(Scene& scene, GameObject& canvas, GameManager& m) {
    GameManager* g = &m;
    Panel end = MakePanel(scene, canvas, "endGameMultiplayerPanel", {600, 560}, "MATCH OVER");
    m.positionEndGameMultiplayerText =
        &MakeText(scene, end.card, "positionEndGameMultiplayerText", "", {{0, 140}, {520, 90}},
                  {.fontSize = 76, .color = Palette::gold, .bold = true});
    GameObject& coins = MakeImage(scene, end.card, "CoinRow", {{0, 60}, {240, 64}}, Palette::cardRaised, "", 32).gameObject();
    MakeImage(scene, coins, "CoinIcon", {{-70, 0}, {44, 44}}, Palette::gold, "round").raycastTarget = false;
    m.coinEndGameMultiplayerText =
        &MakeText(scene, coins, "coinEndGameMultiplayerText", "0", {{22, 0}, {130, 50}},
                  {.fontSize = 36, .color = Palette::gold, .alignment = Text::Align::Left, .bold = true});
    MakeText(scene, end.card, "EloCaption", "RATING", {{0, 12}, {300, 28}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    m.eloEndGameMultiplayerText = &MakeText(scene, end.card, "eloEndGameMultiplayerText", "", {{0, -26}, {400, 44}},
                                            {.fontSize = 36, .bold = true});
    MakeButton(scene, end.card, "WatchAdsX5Coin", {{0, -100}, {420, 72}}, Palette::video, "x5 COINS",
               [g] { g->WatchAdsX5Coin(); });
    MakeButton(scene, end.card, "RestartGame", {{-108, -192}, {204, 64}}, Palette::neutral, "AGAIN",
               [g] { g->RestartGame(); });
    MakeButton(scene, end.card, "ExitGame", {{108, -192}, {204, 64}}, Palette::danger, "MENU", [g] { g->ExitGame(); });
    end.panel.SetActive(false);
    m.endGameMultiplayerPanel = &end.panel;
}

// Shown when online play cannot go on (the connection to the room server ended or was never made,
// or the server opened no room): what happened, why, and the ways on (a new search, or the menu).
// On a canvas of its own above every other, the match's texts and the gun labels included.
void BuildNoticePanel(Scene& scene, GameManager& m) {
    GameManager* g = &m;
    GameObject& canvas = MakeCanvas(scene, "NoticeCanvas", 1);
    Panel notice = MakePanel(scene, canvas, "NoticePanel", {680, 400}, "");
    // On an object of its own that stays active, so that it hears the connection's end.
    auto& component = scene.CreateObject("ConnectionNotice").AddComponent<ConnectionNotice>();
    component.panel = &notice.panel;
    component.titleText = &MakeText(scene, notice.card, "noticeTitleText", "", {{0, 130}, {560, 60}},
                                    {.fontSize = kTitleSize, .color = Palette::gold, .bold = true});
    component.causeText =
        &MakeText(scene, notice.card, "noticeCauseText", "", {{0, 20}, {580, 120}}, {.fontSize = kBodySize});
    MakeButton(scene, notice.card, "RestartGame", {{-150, -130}, {290, 72}}, Palette::play, "SEARCH AGAIN",
               [g] { g->RestartGame(); });
    MakeButton(scene, notice.card, "ExitGame", {{150, -130}, {290, 72}}, Palette::danger, "MENU", [g] { g->ExitGame(); });
    notice.panel.SetActive(false);
}

}  // namespace

void BuildOnlineGameplay(Scene& scene, int typeGame) {
    BuildGameplay(scene, typeGame, true);
    BuildWorld(scene, typeGame);
    GameType type = static_cast<GameType>(typeGame);

    GameManager* found = nullptr;
    for (const auto& root : scene.Roots())
        if (auto* m = root->GetComponent<GameManager>()) found = m;
    GameManager& manager = *found;
    manager.statusNetwork = GameManager::StatusNetwork::Online;
    if (type == GameType::Racing1) manager.roadDistance = kOnlineRoad;
    if (type == GameType::Racing2) manager.roadDistance = kOnlineClimb;

    scene.CreateObject("MatchmakingConnector").AddComponent<MatchmakingConnector>();
    AddRoomManager(scene, type);

    // Below the offline canvas, whose pause panel and fade cover it.
    GameObject& canvas = MakeCanvas(scene, "OnlineCanvas", -1);
    BuildMatchBar(scene, canvas, manager);
    if (type == GameType::Racing1 || type == GameType::Racing2) BuildRaceMarkers(scene, canvas);
    if (type == GameType::Shoot) BuildTurnDisplay(scene, canvas, manager);
    BuildSpectatingPanel(scene, canvas, manager);
    BuildWaitingPanel(scene, canvas, manager);
    // Above the waiting panel's backdrop, readable while it is up.
    BuildStatusLabels(scene, canvas);
    BuildOnlineEndPanel(scene, canvas, manager);
    BuildNoticePanel(scene, manager);
}

}  // namespace vh
