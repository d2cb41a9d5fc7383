#pragma once
// The controller of the menu scene "Menu". At creation it writes the profile's first-run values,
// fills the game type, rating, name and coin texts, fades the scene in and asks for the ads; each
// frame it sets the buy, try and start buttons under the shown skin from the profile. Its public
// operations are bound to the menu's buttons: cycling the game type, buying or trying the shown
// skin, opening the panels, the rating prompt, entering play and quitting.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class Button;
class GameObject;
class Image;
class Pop;
class SelectLevel;
class Text;

class Menu : public Component {
public:
    // The menu of the current menu scene, set at creation.
    static Ref<Menu>& Instance() { return InstanceOf<Menu>(); }

    // Refreshed when the game type changes.
    SelectLevel* selectLevel = nullptr;
    GameObject* panelSetting = nullptr;
    GameObject* panelMoreGames = nullptr;
    GameObject* panelModeGame = nullptr;
    GameObject* panelEnterName = nullptr;
    GameObject* panelRateGame = nullptr;
    GameObject* panelExitGame = nullptr;
    GameObject* panelLevelMode = nullptr;
    // The game type's name; 2 and 3 copy 1.
    Text* nameTypeGame1 = nullptr;
    Text* nameTypeGame2 = nullptr;
    Text* nameTypeGame3 = nullptr;
    // The game type's number counted from 1; 2 and 3 copy the first.
    Text* numberTypeGame = nullptr;
    Text* numberTypeGame2 = nullptr;
    Text* numberTypeGame3 = nullptr;
    Text* namePlayerText = nullptr;
    // "ELO: " rating "[+" change "]".
    Text* eloText = nullptr;
    Text* coinText = nullptr;
    // The three buttons under the shown skin; the try label and the buy price are the texts of
    // their first child.
    Button* buttonTry = nullptr;
    Button* buttonStart = nullptr;
    Button* buttonBuy = nullptr;
    // The full-screen fade overlay.
    Image* bgTranstation = nullptr;
    // Pops over the coin balance (a purchase) and over the try button (a granted try).
    Pop* coinPop = nullptr;
    Pop* rewardPop = nullptr;

    void Awake() override;
    void Update() override;

    // Button operations.
    void ChangeTypeGame();
    void ButtonBuy();
    void ButtonTry();
    void PanelLevelMode();
    void PanelSetting();
    void PanelMoreGames();
    void PanelModeGames();
    void PanelEnterName();
    void RateGame();
    void NeverRateGame();
    void LaterRateGame();
    void ExitGame();
    void Ranking();
    // Starts an offline run: `type` 0 plays "Level", any other value "Endless".
    void EnterGameplayOffline(int type);
    // Starts an online match in a room of `size` players.
    void EnterGameplayOnline(int size);
    // Opens the store page of other title `idGame` (0..19); always clicks.
    void LinkToGooglePlay(int idGame);

    // Fade in from black over `time` unscaled seconds.
    Routine TranstationStartScene(float time);
    // Fade out to black over `time` unscaled seconds, then load `nameScene`.
    Routine TranstationEndScene(float time, std::string nameScene);

private:
    void ShowTypeGame();
    void UpdateSkinButtons();
};

}  // namespace vh
