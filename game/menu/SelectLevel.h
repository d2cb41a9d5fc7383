#pragma once
// The level page of the menu for the current game type: nine cells per page, each a button with
// the level's number that is open only when the level is unlocked, and buttons to page forward and
// back. A click on a cell stores that level as the game type's current level.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Button;
class Transform;

class SelectLevel : public Component {
public:
    // The container of the level cells; each cell's first child holds the level button, its
    // second child the number text, and a third child, when there is one, the lock shown on a
    // level not yet unlocked.
    Transform* parentLevel = nullptr;
    // The look of the level buttons: the game type's current level stands out from the other
    // open ones; a locked level's number is dimmed.
    Color currentColor{1, 1, 1, 1};
    Color openColor{1, 1, 1, 1};
    Color numberColor{1, 1, 1, 1};
    Color lockedNumberColor{1, 1, 1, 0.4f};
    Button* buttonNext = nullptr;
    Button* buttonPrevious = nullptr;
    // The page shown, from 0, and the last page that may be shown.
    int page = 0;
    int maxPage = 0;
    // The number of level indexes examined (0 to maxLevel - 1).
    int maxLevel = 999;

    void Start() override;
    // Recounts, sets the page from the current level, rebuilds the cells and paging buttons.
    void HandleSelectLevelUI1();
    // Recounts and rebuilds with the current page.
    void HandleSelectLevelUI2();
    void ButtonNext();
    void ButtonPrevious();
    // Stores `level` as "CurrentLevel" + "TypeGame" and writes it to the debug log.
    void SetCurrentLevel(int level);

    // Levels per page.
    static constexpr int kLevelsPerPage = 9;

private:
    void CountUnlocked();
    void RebuildCells();
    void RebuildPaging();
};

}  // namespace vh
