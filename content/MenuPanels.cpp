// The menu's panels: game mode, level page, settings, more games, name entry, rating prompt and
// exit, and the cross-promotion popup. Each is a dimmed backdrop with a card; all but the name
// entry (which decides for itself at start) and the popup start hidden.
#include <cmath>
#include <string>

#include "content/MenuCanvas.h"
#include "content/MenuParts.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ads/PopupAds.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/SoundManager.h"
#include "game/foundation/UIPanel.h"
#include "game/menu/CreatorPlayername.h"
#include "game/menu/Menu.h"
#include "game/menu/SelectLevel.h"
#include "game/menu/SettingQuality.h"
#include "game/menu/SoundSetting.h"

namespace vh {

using namespace menuui;

namespace {

// The game type's number in a badge and its name, as a panel's heading.
// A colour of its own for each title's cover, around the colour wheel.
Color CoverColor(int id) {
    // Each id moves 0.382 of the way round the wheel, so neighbouring ids land far apart in hue.
    // Only the fraction of a turn is kept, then stretched to 0..6, one unit per sector: id 1 gives
    // 2.292, id 3 gives 0.876.
    float hue = std::fmod(id * 0.382f, 1.0f) * 6;
    // The middle channel climbs from 0 to 1 through even sectors and falls back through odd ones,
    // so colours join without a jump. For id 1, x is 0.292 and the sector is {0, 1, x}, which ends
    // as about {0.2, 0.75, 0.36}.
    float x = 1 - std::fabs(std::fmod(hue, 2.0f) - 1);
    const Color sector[] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    // The remainder holds the index within the six entries for ids from zero up. Negative ids are
    // not allowed for: fmod and % both keep the sign, so the index could fall below zero.
    Color c = sector[static_cast<int>(hue) % 6];
    // Deep rather than bright, so that the white initial reads on it.
    return {0.2f + 0.55f * c.r, 0.2f + 0.55f * c.g, 0.2f + 0.55f * c.b, 1};
}

// A padlock in the corner of a locked level's cell: a ring for the shackle over a rounded body.
void MakeLock(Scene& scene, GameObject& cell, Vector2 at) {
    // The rectangle only groups the parts, so the whole lock moves with `at`. The ring spans -4 to
    // 20 and the body -20 to 4, which fills the height of 40 with an overlap of 8.
    GameObject& lock = MakeRect(scene, cell, "Lock", {at, {34, 40}});
    const Color metal = Palette::gold;
    auto part = [&](const char* name, Box box, Color color, const char* sprite, float corner) {
        // The lock lies over the level's button, so its parts must not catch the taps meant for
        // that button.
        MakeImage(scene, lock, name, box, color, sprite, corner).raycastTarget = false;
    };
    part("Shackle", {{0, 8}, {24, 24}}, metal, "round", 0);
    // The hole is painted, not cut out: it has the colour BuildLevelPanel gives the cell's button,
    // and the two must change together. It has to come after the shackle and before the body,
    // because later parts are drawn over earlier ones.
    part("ShackleHole", {{0, 8}, {12, 12}}, Palette::cardRaised, "round", 0);
    part("Body", {{0, -8}, {32, 24}}, metal, "", 5);
    part("Keyhole", {{0, -8}, {6, 10}}, Palette::cardRaised, "", 3);
}

// `copy` numbers the two texts ("numberTypeGame2", "nameTypeGame2").
void TypeHeading(Scene& scene, GameObject& card, float y, int copy, Text*& number, Text*& name) {
    // The badge ends at x = -118 and the name starts at -110, so the two never touch. A corner of
    // 32 is half the badge's side.
    MakeImage(scene, card, "NumberBadge", {{-150, y}, {64, 64}}, Palette::play, "round", 32);
    // Both texts start empty, and the reference parameters write their addresses straight into the
    // caller's fields, here the Menu's, through which they are filled later.
    number = &MakeText(scene, card, "numberTypeGame" + std::to_string(copy), "", {{-150, y}, {64, 64}},
                       {.fontSize = 38, .bold = true});
    name = &MakeText(scene, card, "nameTypeGame" + std::to_string(copy), "", {{40, y}, {300, 56}},
                     {.fontSize = kTitleSize, .alignment = Text::Align::Left, .bold = true});
}

GameObject& BuildModePanel(Scene& scene, GameObject& canvas, Menu& menu) {
    Menu* m = &menu;
    // The title is left empty because TypeHeading puts the badge and the type's name in its place.
    Panel p = MakePanel(scene, canvas, "panelModeGame", {560, 490}, "");
    TypeHeading(scene, p.card, 182, 2, menu.numberTypeGame2, menu.nameTypeGame2);
    MakeText(scene, p.card, "OfflineCaption", "OFFLINE", {{0, 118}, {440, 30}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    MakeButton(scene, p.card, "PanelLevelMode", {{0, 62}, {480, 76}}, Palette::play, "LEVEL",
               [m] { m->PanelLevelMode(); });
    // The argument separates the two offline runs: 1 here for endless, 0 on the level page for a
    // level.
    MakeButton(scene, p.card, "EnterGameplayOffline1", {{0, -26}, {480, 76}}, Palette::play, "ENDLESS",
               [m] { m->EnterGameplayOffline(1); });
    MakeText(scene, p.card, "OnlineCaption", "ONLINE", {{0, -98}, {440, 30}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    for (int i = 0; i < 3; ++i) {
        // Gives 2, 4 and 6 players at x = -164, 0 and 164. With a width of 152 the row runs from
        // -240 to 240, flush with the wide buttons above. The listener copies `size`, which is
        // gone after each turn of the loop.
        int size = 2 + 2 * i;
        MakeButton(scene, p.card, "EnterGameplayOnline" + std::to_string(size), {{-164.0f + 164 * i, -160}, {152, 76}},
                   Palette::video, std::to_string(size) + " PLAYERS", [m, size] { m->EnterGameplayOnline(size); }, 20);
    }
    AddCloseButton(scene, p);
    return p.panel;
}

GameObject& BuildLevelPanel(Scene& scene, GameObject& canvas, Menu& menu) {
    Menu* m = &menu;
    Panel p = MakePanel(scene, canvas, "panelLevelMode", {640, 580}, "");
    TypeHeading(scene, p.card, 236, 3, menu.numberTypeGame3, menu.nameTypeGame3);

    // The component sits on the card, while the function returns the backdrop, which is why the
    // menu is handed its address separately at the end.
    auto& select = p.card.AddComponent<SelectLevel>();
    select.currentColor = Palette::play;
    select.openColor = Palette::cardRaised;
    select.numberColor = Palette::text;
    select.lockedNumberColor = Palette::textMuted;
    select.lockedNumberColor.a = 0.45f;
    GameObject& grid = MakeRect(scene, p.card, "parentLevel", {{0, 22}, {500, 360}});
    // The cells are handed over only as children of this transform, so their order, their names
    // and the parts inside them are all that identifies them. Keep these steady when changing the
    // loop below.
    select.parentLevel = &grid.transform();
    for (int i = 0; i < SelectLevel::kLevelsPerPage; ++i) {
        std::string n = std::to_string(i + 1);
        // Column is i % 3 and row is i / 3, counted from the top left: i = 5 gives column 2, row
        // 1, so (170, 0). Three rows fit the grid's height of 360; a fourth would sit at y = -240,
        // outside it and over the buttons below.
        Vector2 at{-170.0f + 170 * (i % 3), 120.0f - 120 * (i / 3)};
        GameObject& cell = MakeRect(scene, grid, "Cell" + n, {at, {150, 104}});
        // Tapping a level also starts its run: the scene's own binding, kept when the page
        // rebinds the level-storing action.
        MakeButton(scene, cell, "Level" + n, {{0, 0}, {150, 104}}, Palette::cardRaised, "", nullptr)
            .AddPersistentListener([m] { m->EnterGameplayOffline(0); });
        MakeText(scene, cell, "Number", n, {{0, 0}, {150, 104}}, {.fontSize = 44, .bold = true});
        // Each cell gets a lock, whatever the player has reached, since nothing here knows which
        // levels are open. The offset keeps it inside the cell's lower right corner.
        MakeLock(scene, cell, {46, -26});
    }

    // The component needs the button's address and the button needs the component's, so
    // SelectLevel is added first and the button is stored in it as soon as it exists.
    select.buttonPrevious = &MakeButton(scene, p.card, "ButtonPrevious", {{-220, -228}, {150, 70}}, Palette::neutral,
                                        "\u25C0", [s = &select] { s->ButtonPrevious(); });
    MakeButton(scene, p.card, "EnterGameplayOffline0", {{0, -228}, {220, 70}}, Palette::play, "CONTINUE",
               [m] { m->EnterGameplayOffline(0); });
    select.buttonNext = &MakeButton(scene, p.card, "ButtonNext", {{220, -228}, {150, 70}}, Palette::neutral, "\u25B6",
                                    [s = &select] { s->ButtonNext(); });
    AddCloseButton(scene, p);
    menu.selectLevel = &select;
    return p.panel;
}

// The quality component lives on an object of its own, not on this panel, so hiding the panel
// leaves that object active.
GameObject& BuildSettingPanel(Scene& scene, GameObject& canvas, SettingQuality& quality) {
    Panel p = MakePanel(scene, canvas, "panelSetting", {560, 330}, "SETTINGS");
    MakeText(scene, p.card, "GraphicsCaption", "GRAPHICS", {{-130, 25}, {220, 40}},
             {.fontSize = kBodySize, .color = Palette::textMuted, .alignment = Text::Align::Left, .bold = true});
    // The label is empty so that MakeButton adds no text of its own; the text made next takes its
    // place and shows the current quality.
    Button& level = MakeButton(scene, p.card, "SetQualityGraphic", {{115, 25}, {240, 70}}, Palette::neutral, "",
                               [q = &quality] { q->SetQualityGraphic(); });
    quality.nameQualityText = &MakeText(scene, level.gameObject(), "nameQualityText", "", {{0, 0}, {230, 60}},
                                        {.fontSize = kBodySize + 2, .bold = true});

    MakeText(scene, p.card, "SoundCaption", "SOUND", {{-130, -75}, {220, 40}},
        {.fontSize = kBodySize, .color = Palette::textMuted, .alignment = Text::Align::Left, .bold = true});
    // The surviving sound manager, whichever scene brought it; the choice in force is lit.
    auto& setting = p.card.AddComponent<SoundSetting>();
    // The manager is looked up at each tap rather than captured, so the button holds no pointer
    // that could go stale. With no manager present, the tap does nothing.
    setting.onButton = &MakeButton(scene, p.card, "Normal", {{55, -75}, {114, 70}}, Palette::buy, "ON", [] {
        if (auto& sound = SoundManager::Instance()) sound->Normal();
    }, kBodySize);
    setting.offButton = &MakeButton(scene, p.card, "Mute", {{175, -75}, {114, 70}}, Palette::danger, "OFF", [] {
        if (auto& sound = SoundManager::Instance()) sound->Mute();
    }, kBodySize);
    // The first two repeat the colours the buttons were built with, so change them in both places.
    setting.onColor = Palette::buy;
    setting.offColor = Palette::danger;
    setting.idleColor = Palette::cardRaised;
    AddCloseButton(scene, p);
    return p.panel;
}

GameObject& BuildMoreGamesPanel(Scene& scene, GameObject& canvas, Menu& menu) {
    Menu* m = &menu;
    const auto& titles = scene.app().Service<BuildSettings>().titles;
    // Narrow enough that its close button stays clear of the menu's gear in the top right corner.
    Panel p = MakePanel(scene, canvas, "panelMoreGames", {1060, 580}, "MORE GAMES");
    // The grid has a fixed number of places, whatever the list of titles holds: a place beyond the
    // list keeps its button and cover but has an empty name. Titles past kTitles get no place.
    for (int id = 0; id < PopupAds::kTitles; ++id) {
        // Five to a row: id 7 is column 2, row 1, so (0, 28). Steps of 202 by 122 leave gaps of 10
        // between buttons of 192 by 112.
        Vector2 at{-404.0f + 202 * (id % 5), 150.0f - 122 * (id / 5)};
        Button& link = MakeButton(scene, p.card, "LinkToGooglePlay" + std::to_string(id), {at, {192, 112}},
                                  Palette::cardRaised, "", [m, id] { m->LinkToGooglePlay(id); });
        std::string name = id < static_cast<int>(titles.size()) ? titles[id].name : "";
        // The same id picks the colour, the sprite, the name and the link, and BuildMenuPopup
        // builds its sprite names the same way. Keep the order of titles in step with all of
        // these.
        GameObject& cover = MakeImage(scene, link.gameObject(), "Cover", {{0, 12}, {176, 72}}, CoverColor(id),
                                      "cover:" + std::to_string(id), 10)
                                .gameObject();
        // Taking the first character of an empty name is allowed and gives an empty text.
        MakeText(scene, cover, "Initial", name.substr(0, 1), {{0, 0}, {176, 72}}, {.fontSize = 48, .bold = true});
        MakeText(scene, link.gameObject(), "Name", name, {{0, -38}, {184, 28}}, {.fontSize = kSmallSize, .bold = true});
    }
    AddCloseButton(scene, p);
    return p.panel;
}

GameObject& BuildEnterNamePanel(Scene& scene, GameObject& canvas) {
    Panel p = MakePanel(scene, canvas, "panelEnterName", {580, 360}, "ENTER YOUR NAME");
    // This goes on the backdrop, not the card, because BuildMenuPanels looks for it on the
    // returned object.
    auto& creator = p.panel.AddComponent<CreatorPlayername>();

    Image& box = MakeImage(scene, p.card, "inputField", {{0, 25}, {460, 76}}, Palette::field, "", 12);
    auto& field = box.gameObject().AddComponent<InputField>();
    field.textComponent =
        &MakeText(scene, box.gameObject(), "Text", "", {{0, 0}, {430, 60}},
                  {.fontSize = 34, .color = Palette::textDark, .alignment = Text::Align::Left, .bold = true});
    // Shares the typed text's rectangle and alignment, so typing starts where the hint did. The
    // limits are only wording here: changing them alters no check, and the main screen's name text
    // is laid out for twelve characters.
    field.placeholder = &MakeText(scene, box.gameObject(), "Placeholder", "3 to 12 characters", {{0, 0}, {430, 60}},
                                  {.fontSize = kBodySize, .color = Palette::textMuted, .alignment = Text::Align::Left});
    creator.inputField = &field;

    MakeButton(scene, p.card, "OnCancel", {{-115, -110}, {210, 76}}, Palette::neutral, "SKIP",
               [c = &creator] { c->OnCancel(); });
    MakeButton(scene, p.card, "OnSubmit", {{115, -110}, {210, 76}}, Palette::play, "OK",
               [c = &creator] { c->OnSubmit(); });
    return p.panel;
}

GameObject& BuildRatePanel(Scene& scene, GameObject& canvas, Menu& menu) {
    Menu* m = &menu;
    Panel p = MakePanel(scene, canvas, "panelRateGame", {660, 380}, "ENJOYING THE GAME?");
    // The sentence is broken by hand into two texts 34 apart, equal to their height, so they read
    // as one paragraph.
    MakeText(scene, p.card, "Message", "Rate it in the store and tell us", {{0, 72}, {520, 34}},
             {.fontSize = kBodySize, .color = Palette::textMuted});
    MakeText(scene, p.card, "Message2", "what you think.", {{0, 38}, {520, 34}},
             {.fontSize = kBodySize, .color = Palette::textMuted});
    // There is no close button on this card, so that each of its three buttons reports an answer
    // to the menu.
    MakeButton(scene, p.card, "RateGame", {{0, -45}, {400, 76}}, Palette::play, "RATE NOW", [m] { m->RateGame(); });
    MakeButton(scene, p.card, "LaterRateGame", {{-105, -135}, {190, 60}}, Palette::neutral, "LATER",
               [m] { m->LaterRateGame(); }, kBodySize);
    MakeButton(scene, p.card, "NeverRateGame", {{105, -135}, {190, 60}}, Palette::neutral, "NEVER",
               [m] { m->NeverRateGame(); }, kBodySize);
    return p.panel;
}

GameObject& BuildExitPanel(Scene& scene, GameObject& canvas, Menu& menu) {
    Menu* m = &menu;
    // The title and the two choices, with no room left empty between them.
    Panel p = MakePanel(scene, canvas, "panelExitGame", {560, 230}, "QUIT THE GAME?");
    MakeButton(scene, p.card, "ExitGame", {{-110, -40}, {200, 76}}, Palette::danger, "QUIT", [m] { m->ExitGame(); });
    // MakePanel is relied on to have put a UIPanel on the backdrop; the pointer is used unchecked
    // when STAY is tapped. The listener copies this pointer because `p` ends with the function.
    UIPanel* closer = p.panel.GetComponent<UIPanel>();
    MakeButton(scene, p.card, "ClosePanel", {{110, -40}, {200, 76}}, Palette::neutral, "STAY",
               [closer] { closer->ClosePanel(); });
    return p.panel;
}

}  // namespace

// Unlike the panel builders above, this is called from BuildMenu, ahead of BuildMenuPanels, which
// needs the popup and is drawn over it.
GameObject& BuildMenuPopup(Scene& scene, GameObject& canvas) {
    const auto& titles = scene.app().Service<BuildSettings>().titles;
    Panel p = MakePanel(scene, canvas, "PopupAds", {460, 500}, "");
    auto& popup = p.panel.AddComponent<PopupAds>();
    // The two lists run in parallel, with the title's id as the index into both, so always add to
    // them together. Here the length follows the list of titles, not kTitles.
    for (int id = 0; id < static_cast<int>(titles.size()); ++id) {
        popup.listCover.push_back("cover:" + std::to_string(id));
        popup.listNameGame.push_back(titles[id].name);
    }
    MakeText(scene, p.card, "Caption", "TRY OUR OTHER GAME", {{0, 205}, {380, 34}},
             {.fontSize = kSmallSize, .color = Palette::textMuted, .bold = true});
    // Cover, name and button are built blank, the button without an action, because no title is
    // chosen at this point. PopupAds gets their addresses instead.
    popup.coverImage = &MakeImage(scene, p.card, "coverImage", {{0, 55}, {400, 225}}, Palette::cardRaised, "", 14);
    popup.nameGameText =
        &MakeText(scene, p.card, "nameGameText", "", {{0, -95}, {400, 48}}, {.fontSize = 36, .bold = true});
    popup.buttonLinkToGooglePlay =
        &MakeButton(scene, p.card, "buttonLinkToGooglePlay", {{0, -180}, {260, 76}}, Palette::buy, "GET IT", nullptr);
    AddCloseButton(scene, p);
    return p.panel;
}

// The order of these calls is the drawing order, so the exit prompt ends up above the others.
void BuildMenuPanels(Scene& scene, GameObject& canvas, Menu& menu, SettingQuality& quality, GameObject& popup) {
    menu.panelMoreGames = &BuildMoreGamesPanel(scene, canvas, menu);
    menu.panelSetting = &BuildSettingPanel(scene, canvas, quality);
    menu.panelModeGame = &BuildModePanel(scene, canvas, menu);
    menu.panelLevelMode = &BuildLevelPanel(scene, canvas, menu);
    menu.panelRateGame = &BuildRatePanel(scene, canvas, menu);
    menu.panelEnterName = &BuildEnterNamePanel(scene, canvas);
    // Must follow the line that builds the name entry, and relies on CreatorPlayername being on
    // that panel's backdrop, as the result is used unchecked.
    menu.panelEnterName->GetComponent<CreatorPlayername>()->waitingPanel = &popup;
    menu.panelExitGame = &BuildExitPanel(scene, canvas, menu);
    // The list is kept by hand: a new panel that should start hidden has to be added here as well,
    // or it will be open when the menu starts.
    for (GameObject* panel : {menu.panelMoreGames, menu.panelSetting, menu.panelModeGame, menu.panelLevelMode,
                              menu.panelRateGame, menu.panelExitGame})
        panel->SetActive(false);
}

}  // namespace vh
