/*
 * Drives the menu scene from the stored profile. Awake seeds the first-run values and then fills
 * the labels from them; Update works out the skin buttons afresh each frame, so an operation that
 * changes the profile, such as a purchase, need not switch those buttons itself. Entering play
 * stores the mode or the room size, then fades out into the scene that belongs to the stored game
 * type. Panels, labels and the ad manager are tested before use, so a scene may leave them out.
 */
#include "game/menu/Menu.h"

#include <charconv>

#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/PopupAds.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/Pop.h"
#include "game/foundation/ProfileKeys.h"
#include "game/foundation/SceneTransition.h"
#include "game/menu/Clicks.h"
#include "game/menu/SelectLevel.h"

namespace vh {

namespace {
constexpr int kTryLength = 600;  // seconds a skin try lasts

// The text of a button's first child: the try label, the buy price.
Text* FirstChildText(Button* button) {
    // The childCount test comes first because GetChild(0) needs a child to return.
    if (!button || button->transform().childCount() == 0) return nullptr;
    return button->transform().GetChild(0).gameObject().GetComponent<Text>();
}

void Show(GameObject* panel, bool shown = true) {
    if (panel) panel->SetActive(shown);
}

// The end of most operations: a panel shown or hidden, and the click.
void ShowAndClick(GameObject* panel, bool shown = true) {
    Show(panel, shown);
    PlayClickRight();
}

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}
}  // namespace

void Menu::Awake() {
    Instance() = this;
    ProfileStore& store = app().store();

    // Scaled time has to run at normal speed here, whatever the scale was before.
    app().time.timeScale = 1;
    if (store.GetString(Keys::FirstPlayername).empty()) Show(panelEnterName);
    // The first level of every game type is always open.
    for (GameType t : kGameTypes) store.SetString(Keys::LevelMode(ToInt(t), 0), Keys::Ok);
    ShowTypeGame();
    // The FirstElo mark limits the starting rating of 1000 to the first run; without it each
    // return to the menu would reset the rating. This comes before the label below reads "Elo".
    if (store.GetString(Keys::FirstElo).empty()) {
        store.SetInt(Keys::Elo, 1000);
        store.SetString(Keys::FirstElo, Keys::Ok);
    }
    // Skin 0 is owned from the first run, so there is a skin to start with before any purchase.
    if (store.GetString(Keys::FirstSkin).empty()) {
        store.SetString(Keys::Skin(0), Keys::Ok);
        store.SetString(Keys::FirstSkin, Keys::Ok);
    }

    // A negative number brings its own sign, so only zero and gains get a plus: 10 shows as
    // "[+10]", -6 as "[-6]" and 0 as "[+0]".
    int resultElo = store.GetInt(Keys::ResultElo);
    SetText(eloText, "ELO: " + std::to_string(store.GetInt(Keys::Elo)) + (resultElo < 0 ? "[" : "[+") +
                         std::to_string(resultElo) + "]");
    SetText(namePlayerText, store.GetString(Keys::NamePlayer));
    SetText(coinText, std::to_string(StoredCoin(store)));

    // Asks only while no answer is stored. Resetting the count makes a player who chose "later"
    // wait until it has passed 5 again.
    if (store.GetInt(Keys::CountRateGame) > 5 && store.GetString(Keys::RateGame).empty()) {
        Show(panelRateGame);
        store.SetInt(Keys::CountRateGame, 0);
    }

    StartRoutine(TranstationStartScene(1));

    if (auto& ad = AdManager::Instance()) {
        ad->RequestBannerAd();
        ad->RequestInterstitialAd();
        ad->RequestRewardAdNormal();
    }
}

// Fills the first name and number labels from the stored type and copies their text to the others,
// which become empty if the first label is not set. Type 0 is shown as number 1.
void Menu::ShowTypeGame() {
    GameType type = StoredGameType(app().store());
    SetText(nameTypeGame1, std::string(DisplayName(type)));
    SetText(numberTypeGame, std::to_string(ToInt(type) + 1));
    std::string name = nameTypeGame1 ? nameTypeGame1->text : "";
    std::string number = numberTypeGame ? numberTypeGame->text : "";
    SetText(nameTypeGame2, name);
    SetText(nameTypeGame3, name);
    SetText(numberTypeGame2, number);
    SetText(numberTypeGame3, number);
}

void Menu::Update() {
    UpdateSkinButtons();
    // The back key only opens the exit panel; while that is open, further presses neither click
    // nor close it.
    if (app().input.BackKeyDown() && panelExitGame && !panelExitGame->activeSelf()) {
        panelExitGame->SetActive(true);
        PlayClickRight();
    }
}

// Sets the buttons for one of three cases: an owned skin can be started; a skin on a running try
// can be started too, with the time left as the try label; any other skin can be bought, and tried
// if a reward ad is ready. A stored start of -1 means that no try is running.
void Menu::UpdateSkinButtons() {
    if (!buttonTry || !buttonStart || !buttonBuy) return;
    ProfileStore& store = app().store();
    int id = StoredSkinIndex(store);
    Text* tryLabel = FirstChildText(buttonTry);

    // Decide first, then apply once, so nothing is switched on and off within the frame.
    bool buyShown, startShown, tryInteractable = buttonTry->interactable;
    std::string label = "TRY";
    if (store.GetString(Keys::Skin(id)).empty()) {
        buyShown = true;
        startShown = false;
        bool ready = store.GetString(Keys::RequestRewardAds) == Keys::Ok;
        int started = StoredTryStart(store, id);
        // Without a running try the button follows the ad's readiness, so it goes dead again when
        // the ad is no longer ready.
        if (ready && started == -1) tryInteractable = true;
        if (!ready) tryInteractable = false;
        if (started != -1) {
            // The stored start is a second of the day: the try's age is the time since then,
            // counted on across midnight. A clock set back before the start gives an age of
            // nearly a day, which ends the try rather than lengthening it.
            int age = (app().clock.SecondsOfDay() - started + kSecondsPerDay) % kSecondsPerDay;
            // Example: a try begun at second 86300 and seen at second 100 of the next day is (100
            // - 86300 + 86400) % 86400 = 200 seconds old. Adding the day before the remainder
            // matters because % keeps a negative sign.
            if (age >= kTryLength) {
                // The try has ended; interactability follows on the next frame.
                store.SetInt(Keys::TimeIDTry(id), -1);
            } else {
                // Runs from 600 down to 1, as the age is below kTryLength here. The seconds are
                // padded to two digits: 400 gives "6:40" and 65 gives "1:05".
                int left = kTryLength - age;
                std::string seconds = std::to_string(left % 60);
                label = std::to_string(left / 60) + ":" + (seconds.size() < 2 ? "0" : "") + seconds;
                buyShown = false;
                tryInteractable = false;
                startShown = true;
            }
        }
    } else {
        buyShown = false;
        tryInteractable = false;
        startShown = true;
    }
    buttonBuy->gameObject().SetActive(buyShown);
    buttonStart->gameObject().SetActive(startShown);
    buttonTry->interactable = tryInteractable;
    SetText(tryLabel, label);
}

void Menu::ChangeTypeGame() {
    ProfileStore& store = app().store();
    int typeGame = ToInt(StoredGameType(store)) + 1;
    // Wraps after the last type, so repeated presses cycle through them all.
    store.SetInt(Keys::TypeGame, typeGame >= kGameTypeCount ? 0 : typeGame);
    ShowTypeGame();
    // The level list reads the stored type itself, so it is refreshed only after the new type has
    // been written.
    if (selectLevel) selectLevel->HandleSelectLevelUI1();
    PlayClickRight();
}

void Menu::ButtonBuy() {
    // The price is read from the button's label, which must hold a plain whole number: "500" buys
    // for 500, while "500 C", an empty label or a negative number buys nothing.
    Text* priceLabel = FirstChildText(buttonBuy);
    if (!priceLabel) return;
    const std::string& text = priceLabel->text;
    int price = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    if (error != std::errc() || end != text.data() + text.size() || price < 0) return;

    ProfileStore& store = app().store();
    // A balance equal to the price is enough; a smaller one changes nothing but plays the
    // wrong-click sound.
    if (StoredCoin(store) < price) {
        PlayClickWrong();
        return;
    }
    SetText(coinText, std::to_string(AddCoin(store, -price)));
    // This mark is what makes the skin owned: the next UpdateSkinButtons finds it and shows start
    // in place of buy.
    store.SetString(Keys::Skin(StoredSkinIndex(store)), Keys::Ok);
    if (coinPop) coinPop->Show("-" + std::to_string(price));
    PlayClickRight();
    PlaySoundCoin();
}

void Menu::ButtonTry() {
    // Cleared before the ad is shown, so that a value left by an earlier video does not carry into
    // this one.
    app().store().SetInt(Keys::VideoAdRewarded, 0);
    if (auto& ad = AdManager::Instance()) ad->ShowRewardAdNormal();
    PlayClickRight();
}

void Menu::PanelLevelMode() {
    app().store().SetString(Keys::OfflineMode, Keys::Level);
    ShowAndClick(panelLevelMode);
}

void Menu::PanelSetting() { ShowAndClick(panelSetting); }
void Menu::PanelMoreGames() { ShowAndClick(panelMoreGames); }
void Menu::PanelModeGames() { ShowAndClick(panelModeGame); }
void Menu::PanelEnterName() { ShowAndClick(panelEnterName); }

void Menu::RateGame() {
    // Stores the answer before leaving for the store page, which ends the prompting in Awake.
    app().store().SetString(Keys::RateGame, Keys::Ok);
    app().OpenURL("market://details?id=" + app().Service<BuildSettings>().storePackage);
    ShowAndClick(panelRateGame, false);
}

void Menu::NeverRateGame() {
    app().store().SetString(Keys::RateGame, Keys::Ok);
    ShowAndClick(panelRateGame, false);
}

// Stores no answer, unlike the other two choices, so the prompt can come back.
void Menu::LaterRateGame() { ShowAndClick(panelRateGame, false); }

void Menu::ExitGame() {
    PlayClickRight();
    app().Quit();
}

void Menu::Ranking() { PlayClickRight(); }

void Menu::EnterGameplayOffline(int type) {
    ProfileStore& store = app().store();
    store.SetString(Keys::OfflineMode, type == 0 ? Keys::Level : Keys::Endless);
    if (auto& ad = AdManager::Instance()) ad->ShowInterstitialAd();
    // The scene is picked from the stored type now, before the fade begins, so the type must be
    // settled by this point.
    StartRoutine(TranstationEndScene(1, OfflineScene(StoredGameType(store))));
    PlayClickRight();
}

void Menu::EnterGameplayOnline(int size) {
    ProfileStore& store = app().store();
    store.SetInt(Keys::SizeRoom, size);
    if (auto& ad = AdManager::Instance()) ad->ShowInterstitialAd();
    StartRoutine(TranstationEndScene(1, OnlineScene(StoredGameType(store))));
    PlayClickRight();
}

void Menu::LinkToGooglePlay(int idGame) {
    PopupAds::OpenTitlePage(app(), idGame);
    PlayClickRight();
}

Routine Menu::TranstationStartScene(float time) {
    if (!bgTranstation) return {};
    return FadeIn(bgTranstation, time);
}

Routine Menu::TranstationEndScene(float time, std::string nameScene) {
    // With no overlay there is nothing to fade, so the scene is loaded directly and the routine
    // returned is empty.
    if (!bgTranstation) {
        app().LoadScene(nameScene);
        return {};
    }
    return FadeOutAndLoad(bgTranstation, time, std::move(nameScene));
}

}  // namespace vh
