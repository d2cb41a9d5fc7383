// The menu scene "Menu": the showroom with the skin carousel, the main screen around it, the
// panels, the cross-promotion popup and the fade overlay on top of everything.
#include "content/Ads.h"
#include "content/Content.h"
#include "content/MenuCanvas.h"
#include "content/MenuParts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/menu/Menu.h"
#include "game/menu/SettingQuality.h"
#include "game/menu/SkinModify.h"

namespace vh {

using namespace menuui;

namespace {
// A gold coin drawn as a disc with a darker rim.
void MakeCoin(Scene& scene, GameObject& parent, Vector2 at) {
    const Color rim{0.78f, 0.55f, 0.1f, 1};
    GameObject& coin = MakeImage(scene, parent, "CoinIcon", {at, {46, 46}}, rim, "round").gameObject();
    MakeImage(scene, coin, "Face", {{0, 0}, {36, 36}}, Palette::gold, "round");
}
}  // namespace

void BuildMenu(Scene& scene) {
    // The application-wide controllers come first, so that they exist when the menu awakes.
    AddAdManager(scene);
    scene.Instantiate("SoundManager");

    SkinModify& carousel = BuildMenuShowroom(scene);
    Menu& menu = scene.CreateObject("Menu").AddComponent<Menu>();
    SettingQuality& quality = scene.CreateObject("SettingQuality").AddComponent<SettingQuality>();

    GameObject& canvas = MakeCanvas(scene, "Canvas");
    BuildMenuMainScreen(scene, canvas, menu, carousel);
    GameObject& popup = BuildMenuPopup(scene, canvas);
    BuildMenuPanels(scene, canvas, menu, quality, popup);

    GameObject& fade = MakeStretched(scene, canvas, "bgTranstation");
    auto& overlay = fade.AddComponent<Image>();
    overlay.color = Color::Black(1);
    menu.bgTranstation = &overlay;
}

void BuildMenuMainScreen(Scene& scene, GameObject& canvas, Menu& menu, SkinModify& carousel) {
    Menu* m = &menu;
    const Vector2 topLeft{0, 1}, topRight{1, 1}, left{0, 0.5f}, bottom{0.5f, 0};
    const auto alignLeft = Text::Align::Left;

    // The player's card: name (with the button to change it) and rating.
    GameObject& player =
        MakeImage(scene, canvas, "PlayerCard", {{235, -70}, {430, 112}, topLeft}, Palette::card, "", kCardCorner)
            .gameObject();
    GameObject& avatar =
        MakeImage(scene, player, "Avatar", {{-160, 0}, {80, 80}}, Palette::cardRaised, "round").gameObject();
    MakeText(scene, avatar, "Face", "\u263A", {{0, 2}, {80, 80}}, {.fontSize = 52, .color = Palette::gold});
    // Room for a name of twelve characters on one line.
    menu.namePlayerText = &MakeText(scene, player, "namePlayerText", "", {{25, 20}, {250, 44}},
                                    {.fontSize = 28, .alignment = alignLeft, .bold = true});
    menu.eloText = &MakeText(scene, player, "eloText", "", {{25, -22}, {250, 36}},
                             {.fontSize = 24, .color = Palette::gold, .alignment = alignLeft, .bold = true});
    MakeIconButton(scene, player, "PanelEnterName", {{182, 20}, {48, 48}}, "\u270E", [m] { m->PanelEnterName(); });

    // Coins and the three icons at the top right.
    GameObject& coins =
        MakeImage(scene, canvas, "CoinCard", {{-390, -55}, {230, 70}, topRight}, Palette::card, "", 35).gameObject();
    MakeCoin(scene, coins, {-78, 0});
    menu.coinText = &MakeText(scene, coins, "coinText", "", {{25, 0}, {150, 50}},
        {.fontSize = 32, .color = Palette::gold, .alignment = alignLeft, .bold = true});
    menu.coinPop = &MakePop(scene, coins, "coinPop", {{25, -60}, {200, 50}}, 34);
    MakeIconButton(scene, canvas, "Ranking", {{-215, -55}, {70, 70}, topRight}, "\u2605", [m] { m->Ranking(); });
    MakeIconButton(scene, canvas, "PanelMoreGames", {{-135, -55}, {70, 70}, topRight}, "\u2630",
                   [m] { m->PanelMoreGames(); });
    MakeIconButton(scene, canvas, "PanelSetting", {{-55, -55}, {70, 70}, topRight}, "\u2699",
                   [m] { m->PanelSetting(); });

    // The game type: a card that cycles the type when tapped.
    // The name has room for the longest, "SURVIVAL", on one line.
    GameObject& type = MakeButton(scene, canvas, "ChangeTypeGame", {{195, 40}, {340, 210}, left}, Palette::card, "",
                                  [m] { m->ChangeTypeGame(); })
                           .gameObject();
    MakeText(scene, type, "Caption", "GAME TYPE", {{0, 72}, {320, 30}},
        {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    MakeImage(scene, type, "NumberBadge", {{-116, -5}, {80, 80}}, Palette::play, "round");
    menu.numberTypeGame =
        &MakeText(scene, type, "numberTypeGame", "", {{-116, -5}, {80, 80}}, {.fontSize = 48, .bold = true});
    menu.nameTypeGame1 =
        &MakeText(scene, type, "nameTypeGame1", "", {{44, -5}, {228, 56}},
            {.fontSize = 32, .alignment = alignLeft, .bold = true});
    MakeText(scene, type, "Hint", "TAP TO CHANGE", {{0, -78}, {320, 26}},
        {.fontSize = 18, .color = Palette::textMuted});

    // Above the shown skin the hint; under it, clear of the banner, try and, in the same place, buy or play.
    const float row = kBannerHeight + 70;
    MakeText(scene, canvas, "SwipeHint", "\u25C0  SWIPE TO CHANGE GUN  \u25B6", {{0, 195}, {520, 30}},
             {.fontSize = kSmallSize, .color = Palette::textMuted});
    Button& tryButton = MakeButton(scene, canvas, "ButtonTry", {{-170, row}, {220, 90}, bottom}, Palette::video, "",
                                   [m] { m->ButtonTry(); });
    MakeText(scene, tryButton.gameObject(), "Label", "TRY", {{22, 0}, {140, 60}}, {.fontSize = 36, .bold = true});
    MakeText(scene, tryButton.gameObject(), "Icon", "\u25B6", {{-70, 0}, {44, 44}}, {.fontSize = 30});
    menu.buttonTry = &tryButton;
    menu.rewardPop = &MakePop(scene, canvas, "rewardPop", {{-170, row + 80}, {360, 50}, bottom}, 32);

    // The buy button's first child is the carousel's price text, so its label is the price.
    Button& buyButton = MakeButton(scene, canvas, "ButtonBuy", {{130, row}, {300, 90}, bottom}, Palette::buy, "",
                                   [m] { m->ButtonBuy(); });
    carousel.priceText =
        &MakeText(scene, buyButton.gameObject(), "priceText", "", {{28, 0}, {180, 60}}, {.fontSize = 38, .bold = true});
    MakeCoin(scene, buyButton.gameObject(), {-95, 0});
    menu.buttonBuy = &buyButton;

    menu.buttonStart = &MakeButton(scene, canvas, "PanelModeGames", {{130, row}, {300, 90}, bottom}, Palette::play,
                                   "PLAY", [m] { m->PanelModeGames(); }, 42);
}

}  // namespace vh
