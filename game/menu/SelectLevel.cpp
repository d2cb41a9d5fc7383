/*
 * Shows the levels of the stored game type one page at a time, reusing a fixed set of cells. Each
 * refresh runs in the same order: count the open levels to get the last page, rebuild the cells
 * for the current page, then set the paging buttons, which depend on both numbers.
 */
#include "game/menu/SelectLevel.h"

#include <algorithm>
#include <string>

#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {
int TypeGame(App& app) { return ToInt(StoredGameType(app.store())); }
}  // namespace

void SelectLevel::Start() { HandleSelectLevelUI1(); }

// Picks the page from the stored current level, which suits opening the list or changing the game
// type; HandleSelectLevelUI2 keeps the page the player has turned to.
void SelectLevel::HandleSelectLevelUI1() {
    CountUnlocked();
    page = (StoredCurrentLevel(app().store(), StoredGameType(app().store())) + 1) / kLevelsPerPage;
    RebuildCells();
    RebuildPaging();
}

void SelectLevel::HandleSelectLevelUI2() {
    CountUnlocked();
    RebuildCells();
    RebuildPaging();
}

void SelectLevel::ButtonNext() {
    // Bounded by the maxPage of the last count, so pressing on the last page stays there.
    page = std::min(page + 1, maxPage);
    HandleSelectLevelUI2();
}

void SelectLevel::ButtonPrevious() {
    page = std::max(page - 1, 0);
    HandleSelectLevelUI2();
}

void SelectLevel::SetCurrentLevel(int level) {
    std::string key = Keys::CurrentLevel(TypeGame(app()));
    app().store().SetInt(key, level);
    app().log.Info(key + " = " + std::to_string(app().store().GetInt(key)));
}

void SelectLevel::CountUnlocked() {
    ProfileStore& store = app().store();
    int typeGame = TypeGame(app());
    int unlocked = 0;
    for (int level = 0; level < maxLevel; ++level)
        if (store.GetString(Keys::LevelMode(typeGame, level)) == Keys::Ok) ++unlocked;
    // Pages count from 0, so this is the index of the last page. With P levels per page, P - 1
    // open levels give 0 and P give 1, which lets the player see the page after a fully opened
    // one.
    maxPage = unlocked / kLevelsPerPage;
}

void SelectLevel::RebuildCells() {
    if (!parentLevel) return;
    ProfileStore& store = app().store();
    int typeGame = TypeGame(app());
    int current = StoredCurrentLevel(store, StoredGameType(store));
    for (int i = 0; i < parentLevel->childCount(); ++i) {
        Transform& cell = parentLevel->GetChild(i);
        // A cell is expected to hold the button as child 0 and the number as child 1; a third
        // child is optional and shows while the level is closed.
        if (cell.childCount() < 2) continue;
        Button* button = cell.GetChild(0).gameObject().GetComponent<Button>();
        Text* number = cell.GetChild(1).gameObject().GetComponent<Text>();
        // Levels count from 0 across pages, but their labels from 1: cell 2 on page 0 is level 2
        // and reads "3".
        int level = i + kLevelsPerPage * page;
        bool open = store.GetString(Keys::LevelMode(typeGame, level)) == Keys::Ok;
        if (button) {
            // The cells outlive a page change, so without this a press would also run the
            // listeners of the pages shown before and store their levels.
            button->RemoveAllListeners();
            // The level is captured by value, as the local is gone by the time the button is
            // pressed.
            button->AddListener([this, level] { SetCurrentLevel(level); });
            button->interactable = open;
            if (button->targetGraphic) button->targetGraphic->color = level == current ? currentColor : openColor;
        }
        if (number) {
            number->text = std::to_string(level + 1);
            number->color = open ? numberColor : lockedNumberColor;
        }
        if (cell.childCount() > 2) cell.GetChild(2).gameObject().SetActive(!open);
    }
}

void SelectLevel::RebuildPaging() {
    if (!buttonNext || !buttonPrevious) return;
    if (maxPage <= 0) {
        buttonNext->gameObject().SetActive(false);
        buttonPrevious->gameObject().SetActive(false);
    } else if (page < maxPage) {
        buttonNext->gameObject().SetActive(true);
        // The first page has nothing before it, so only the next button shows there.
        buttonPrevious->gameObject().SetActive(page != 0);
    } else if (page == maxPage) {
        buttonNext->gameObject().SetActive(false);
        buttonPrevious->gameObject().SetActive(true);
    }
}

}  // namespace vh
