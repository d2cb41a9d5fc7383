// The offline gameplay scenes "Gameplay1".."Gameplay4" (the world is added by BuildWorld): the
// match controller with its canvas (in-match display, pause panel, the two end panels, the fade),
// the skin registry, the follow camera, the lights and the application-wide controllers.
#include <cmath>
#include <string>

#include "content/Ads.h"
#include "content/Content.h"
#include "content/GameplayGuide.h"
#include "content/MenuCanvas.h"
#include "content/SkinTable.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameType.h"
#include "game/gun/ListSkinGameplay.h"
#include "game/match/FollowCamera.h"
#include "game/match/GameManager.h"

namespace vh {

using namespace menuui;

namespace {

constexpr Vector2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1};
constexpr float kBarWidth = 770, kBarHeight = 40;
constexpr Vector2 kButton{420, 72}, kHalfButton{204, 64};
constexpr Color kBarFill{1.0f, 0.7f, 0.18f, 1.0f};

// How each game type's view is set up: the sky, where the camera looks to (relative to the gun's
// start point; it looks from the gun's camera point) and how wide it sees. Each view keeps the
// gun well above the bottom banner. The road race looks a little up and ahead along the road from
// close beside it, so that the gun is large and the road stays in the lower part of the view. The
// climb looks narrower, so that the gun and its pickups are drawn larger; a gun falling back out
// of the bottom of that view is already on its way into the lava.
struct View {
    Vector3 sky;
    Vector3 lookAhead;   // the point looked at, relative to the gun's start position
    float fieldOfView;   // vertical, degrees
};
constexpr View kViews[kGameTypeCount] = {
    {{0.42f, 0.6f, 0.82f}, {6, -0.15f, 0.6f}, 60},
    {{0.55f, 0.72f, 0.9f}, {0, 2.1f, -1.5f}, 62},
    {{0.34f, 0.38f, 0.56f}, {0, 0.8f, 0}, 60},
    {{0.36f, 0.55f, 0.85f}, {0, 1.0f, 0}, 42},
};

bool IsRace(int typeGame) { return typeGame == ToInt(GameType::Racing1) || typeGame == ToInt(GameType::Racing2); }

// Places the camera and returns its heading (degrees about y), which the lights are set from.
float AddCamera(Scene& scene, int typeGame) {
    const GunTuning& gun = Tuning(typeGame);
    GameObject& object = scene.CreateObject("Main Camera");
    object.tag = "MainCamera";
    Vector3 position = gun.startPosition + gun.cameraOffset;
    Vector3 forward = gun.startPosition + kViews[typeGame].lookAhead - position;
    object.transform().SetPosition(position);
    object.transform().SetRotation(Quaternion::LookRotation(forward, Vector3::Up()));
    auto& camera = object.AddComponent<Camera>();
    camera.backgroundColor = kViews[typeGame].sky;
    camera.fieldOfView = kViews[typeGame].fieldOfView;
    object.AddComponent<FollowCamera>().gameplay = static_cast<FollowCamera::Gameplay>(typeGame);
    return std::atan2(forward.x, forward.z) * kRad2Deg;
}

// The sun comes from above the camera's right shoulder, so that what faces the camera is lit and
// shadows fall away from it; a weaker cool fill comes from its left.
void AddLights(Scene& scene, float cameraHeading) {
    auto light = [&](const char* name, Vector3 euler, Vector3 color, float intensity) {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetEulerAngles(euler);
        auto& l = o.AddComponent<Light>();
        l.type = Light::Type::Directional;
        l.color = color;
        l.intensity = intensity;
    };
    light("Directional Light", {50, cameraHeading - 35, 0}, {1.0f, 0.96f, 0.88f}, 1.05f);
    light("Fill Light", {25, cameraHeading + 55, 0}, {0.6f, 0.7f, 1.0f}, 0.4f);
}

// A caption over a value: "SCORE" above 17.
Text& Stat(Scene& scene, GameObject& parent, std::string caption, std::string field, Vector2 at, int valueSize) {
    MakeText(scene, parent, field + "Caption", std::move(caption), {{at.x, at.y + valueSize * 0.5f + 12}, {300, 28}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    return MakeText(scene, parent, std::move(field), "0", {at, {300, valueSize + 12.0f}},
                    {.fontSize = valueSize, .bold = true});
}

// The coins of a finished run: a coin icon and its count.
Text& CoinRow(Scene& scene, GameObject& card, std::string field, float y) {
    GameObject& row = MakeImage(scene, card, "CoinRow", {{0, y}, {240, 64}}, Palette::cardRaised, "", 32).gameObject();
    MakeImage(scene, row, "CoinIcon", {{-70, 0}, {44, 44}}, Palette::gold, "round").raycastTarget = false;
    return MakeText(scene, row, std::move(field), "0", {{22, 0}, {130, 50}},
                    {.fontSize = 36, .color = Palette::gold, .alignment = Text::Align::Left, .bold = true});
}

// The in-match display of a "Level" run: the title and the progress bar.
void BuildLevelPanel(Scene& scene, GameObject& canvas, GameManager& m) {
    // Shown by the match controller for a "Level" run.
    GameObject& panel = MakeStretched(scene, canvas, "levelPanel");
    panel.SetActive(false);
    m.levelPanel = &panel;
    m.levelText = &MakeText(scene, panel, "levelText", "LEVEL 1", {{0, -44}, {400, 56}, kTop},
                            {.fontSize = kTitleSize, .bold = true});
    GameObject& frame =
        MakeImage(scene, panel, "ProgressFrame", {{0, -104}, {kBarWidth + 16, kBarHeight + 16}, kTop}, Palette::card, "",
                  (kBarHeight + 16) / 2)
            .gameObject();
    Image& bar = MakeImage(scene, frame, "progressBar", {{8, 0}, {0, kBarHeight}, {0, 0.5f}}, kBarFill, "", kBarHeight / 2);
    bar.gameObject().GetComponent<RectTransform>()->pivot = {0, 0.5f};
    bar.raycastTarget = false;
    m.progressBar = &bar;
}

// The stored best under the run's value: the caption ends a little left of the card's middle and
// the value starts a little right of it, so that neither runs over the other.
constexpr Box kBestCaption{{-54, -36}, {100, 30}};
constexpr Box kBestValue{{76, -36}, {140, 30}};

// The in-match display of an "Endless" run: the score or the distance with the stored best.
void BuildEndlessPanel(Scene& scene, GameObject& canvas, GameManager& m, int typeGame) {
    // Shown by the match controller for an "Endless" run.
    GameObject& panel = MakeStretched(scene, canvas, "endlessPanel");
    panel.SetActive(false);
    m.endlessPanel = &panel;
    GameObject& card = MakeImage(scene, panel, "ScoreCard", {{0, -70}, {300, 116}, kTop}, Palette::card, "", kCardCorner)
                           .gameObject();
    if (IsRace(typeGame)) {
        m.distanceText =
            &MakeText(scene, card, "distanceText", "0M", {{0, 14}, {280, 64}}, {.fontSize = 56, .bold = true});
        m.bestDistanceText =
            &MakeText(scene, card, "bestDistanceText", "0M", kBestValue,
                      {.fontSize = kSmallSize, .color = Palette::gold, .alignment = Text::Align::Left, .bold = true});
    } else {
        m.countScoreText =
            &MakeText(scene, card, "countScoreText", "0", {{0, 14}, {280, 64}}, {.fontSize = 56, .bold = true});
        m.bestCountScoreText =
            &MakeText(scene, card, "bestCountScoreText", "0", kBestValue,
                      {.fontSize = kSmallSize, .color = Palette::gold, .alignment = Text::Align::Left, .bold = true});
    }
    MakeText(scene, card, "BestCaption", "BEST", kBestCaption,
             {.fontSize = kSmallSize, .color = Palette::textMuted, .alignment = Text::Align::Right, .bold = true});
    if (typeGame == ToInt(GameType::Survival)) {
        GameObject& wave =
            MakeImage(scene, panel, "WaveCard", {{-170, -70}, {280, 116}, kTopRight}, Palette::card, "", kCardCorner)
                .gameObject();
        m.waveText = &MakeText(scene, wave, "waveText", "WAVE 1", {{0, 22}, {260, 50}}, {.fontSize = 38, .bold = true});
        m.countEnemyText = &MakeText(scene, wave, "countEnemyText", "0/1", {{0, -28}, {260, 40}},
                                     {.fontSize = 30, .color = Palette::danger, .bold = true});
    }
}

// Ammunition of the climbing race, shown in both modes.
void BuildAmmunition(Scene& scene, GameObject& canvas, GameManager& m) {
    GameObject& card =
        MakeImage(scene, canvas, "AmmunitionCard", {{-130, -70}, {210, 84}, kTopRight}, Palette::card, "", kCardCorner)
            .gameObject();
    for (int i = 0; i < 3; ++i)
        MakeImage(scene, card, "BulletIcon", {{-70.0f + i * 13, 0}, {10, 40}}, Palette::gold, "", 5).raycastTarget = false;
    m.bulletText = &MakeText(scene, card, "bulletText", "7/7", {{30, 0}, {130, 56}}, {.fontSize = 40, .bold = true});
}

void BuildPausePanel(Scene& scene, GameObject& canvas, GameManager& m) {
    GameManager* g = &m;
    Panel pause = MakePanel(scene, canvas, "pauseGamePanel", {520, 430}, "PAUSED");
    MakeButton(scene, pause.card, "ResumeGame", {{0, 50}, {360, 76}}, Palette::play, "RESUME", [g] { g->ResumeGame(); });
    MakeButton(scene, pause.card, "RestartGame", {{0, -45}, {360, 68}}, Palette::neutral, "RESTART",
               [g] { g->RestartGame(); });
    MakeButton(scene, pause.card, "ExitGame", {{0, -135}, {360, 68}}, Palette::danger, "MENU", [g] { g->ExitGame(); });
    pause.panel.SetActive(false);
    m.pauseGamePanel = &pause.panel;
}

// The buttons every end panel carries: the five-times video, retry and back to the menu.
void EndButtons(Scene& scene, GameObject& card, GameManager& m, float videoY) {
    GameManager* g = &m;
    MakeButton(scene, card, "WatchAdsX5Coin", {{0, videoY}, kButton}, Palette::video, "x5 COINS",
               [g] { g->WatchAdsX5Coin(); });
    MakeButton(scene, card, "RestartGame", {{-108, videoY - 92}, kHalfButton}, Palette::neutral, "RETRY",
               [g] { g->RestartGame(); });
    MakeButton(scene, card, "ExitGame", {{108, videoY - 92}, kHalfButton}, Palette::danger, "MENU",
               [g] { g->ExitGame(); });
}

void BuildEndlessEndPanel(Scene& scene, GameObject& canvas, GameManager& m, int typeGame) {
    Panel end = MakePanel(scene, canvas, "endGamePanel", {600, 500}, "GAME OVER");
    if (IsRace(typeGame)) {
        m.distanceEndGameText = &Stat(scene, end.card, "DISTANCE", "distanceEndGameText", {-120, 118}, 48);
        m.bestDistanceEndGameText = &Stat(scene, end.card, "BEST", "bestDistanceEndGameText", {120, 118}, 48);
    } else {
        m.countScoreEndGameText = &Stat(scene, end.card, "SCORE", "countScoreEndGameText", {-120, 118}, 48);
        m.bestCountScoreEndGameText = &Stat(scene, end.card, "BEST", "bestCountScoreEndGameText", {120, 118}, 48);
    }
    m.coinEndGameText = &CoinRow(scene, end.card, "coinEndGameText", 22);
    EndButtons(scene, end.card, m, -86);
    end.panel.SetActive(false);
    m.endGamePanel = &end.panel;
}

void BuildLevelEndPanel(Scene& scene, GameObject& canvas, GameManager& m) {
    GameManager* g = &m;
    Panel end = MakePanel(scene, canvas, "endGameLevelModePanel", {600, 500}, "");
    m.resultGameText = &MakeText(scene, end.card, "resultGameText", "", {{0, 172}, {520, 90}},
        {.fontSize = 72, .color = Palette::gold, .bold = true});
    m.winColor = Palette::gold;
    m.loseColor = Palette::danger;
    m.coinEndGameLevelModeText = &CoinRow(scene, end.card, "coinEndGameLevelModeText", 80);
    m.nextButtonGO = &MakeButton(scene, end.card, "nextButtonGO", {{0, -6}, kButton}, Palette::play, "NEXT LEVEL",
                                 [g] { g->RestartGame(); })
                          .gameObject();
    EndButtons(scene, end.card, m, -94);
    end.panel.SetActive(false);
    m.endGameLevelModePanel = &end.panel;
}

void BuildCanvas(Scene& scene, GameManager& m, int typeGame, bool online) {
    GameObject& canvas = MakeCanvas(scene, "Canvas");
    BuildLevelPanel(scene, canvas, m);
    BuildEndlessPanel(scene, canvas, m, typeGame);
    if (typeGame == ToInt(GameType::Racing2)) BuildAmmunition(scene, canvas, m);
    // The hint tells what an offline run wants; an online match opens on its waiting card.
    if (!online) BuildFirstPlayHint(scene, canvas, typeGame);
    BuildEndlessEndPanel(scene, canvas, m, typeGame);
    BuildLevelEndPanel(scene, canvas, m);
    BuildPlayFeedback(scene, canvas);
    // The back key opens the pause panel over whatever shows, an end panel too: it comes last.
    BuildPausePanel(scene, canvas, m);

    // The fade covers everything and lets taps through.
    GameObject& fade = MakeStretched(scene, canvas, "bgTranstation");
    auto& overlay = fade.AddComponent<Image>();
    overlay.color = Color::Black(1);
    overlay.raycastTarget = false;
    m.bgTranstation = &overlay;
}

}  // namespace

void BuildGameplay(Scene& scene, int typeGame, bool online) {
    // The application-wide controllers come first, so that they exist when the scene awakes.
    AddAdManager(scene);
    scene.Instantiate("SoundManager");

    auto& manager = scene.CreateObject("GameManager").AddComponent<GameManager>();
    manager.statusNetwork = GameManager::StatusNetwork::Offline;
    manager.bullet = "bullet";
    manager.vfx_spr = "vfx_spr";
    manager.vfx_explosion = "vfx_explosion";

    auto& skins = scene.CreateObject("ListSkinGameplay").AddComponent<ListSkinGameplay>();
    for (int s = 0; s < kSkinCount; ++s) skins.listSkin.push_back(GunTemplateName(typeGame, s));

    AddLights(scene, AddCamera(scene, typeGame));
    BuildCanvas(scene, manager, typeGame, online);
}

}  // namespace vh
