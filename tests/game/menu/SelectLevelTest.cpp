/*
 * Drives the level page through the real menu: which of its nine cells are open, which page comes
 * up first, how far paging goes and what choosing a level stores. Levels count from 0 in the store
 * but from 1 on screen, so cell i of page p is level 9 * p + i and shows that number plus one. The
 * tests write the unlock marks and the current level to the store first, then open the page and
 * read its cells.
 */
#include "game/menu/SelectLevel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

// The menu's level page of game type 0, opened from the mode panel.
class SelectLevelTest : public MenuFixture {
protected:
    // Marks levels 0 to levels - 1 as open. It only adds marks, so a later call with a smaller
    // number closes nothing.
    void Unlock(int levels, int typeGame = 0) {
        for (int level = 0; level < levels; ++level) store().SetString(Keys::LevelMode(typeGame, level), "OK");
    }
    // The name has to be stored before the menu loads, or the name entry would come up first. The
    // level page is reached through the mode panel, so the order of the two clicks matters.
    void OpenLevelPage() {
        store().SetString(Keys::FirstPlayername, "OK");
        Load("Menu");
        Click("PanelModeGames");
        Click("PanelLevelMode");
    }
    SelectLevel& select() { return *menu().selectLevel; }
    // Cell i's level button and its number.
    Button& Cell(int i) { return *CellPart(i, 0).GetComponent<Button>(); }
    std::string Number(int i) { return CellPart(i, 1).GetComponent<Text>()->text; }
    // The children of a cell are found by position: 0 is the button, 1 the number and 2 the lock.
    // Reordering them in the scene breaks these tests.
    GameObject& CellPart(int i, int part) { return select().parentLevel->GetChild(i).GetChild(part).gameObject(); }
};

TEST_F(SelectLevelTest, FreshProfileOpensOnlyTheFirstLevel) {
    OpenLevelPage();
    EXPECT_EQ(select().maxPage, 0);
    EXPECT_EQ(select().page, 0);
    // The profile holds no unlock mark at all here, yet the first level is open.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Number(i), std::to_string(i + 1));
        EXPECT_EQ(Cell(i).interactable, i == 0) << i;
    }
    EXPECT_FALSE(IsActive("ButtonNext"));
    EXPECT_FALSE(IsActive("ButtonPrevious"));
}

// Locked cells carry the lock and a dimmed number; the current level stands out from the open ones.
TEST_F(SelectLevelTest, LockedLevelsShowTheLockAndTheCurrentLevelIsMarked) {
    Unlock(3);
    store().SetInt(Keys::CurrentLevel(0), 1);
    OpenLevelPage();
    const SelectLevel& page = select();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const bool open = i < 3;
        EXPECT_EQ(CellPart(i, 2).activeSelf(), !open);
        const Color number = CellPart(i, 1).GetComponent<Text>()->color;
        EXPECT_EQ(number.a, (open ? page.numberColor : page.lockedNumberColor).a);
        const Color face = Cell(i).targetGraphic->color;
        // The face colour tells only the current level apart; locked cells keep the open colour
        // and differ by their lock and the number's alpha.
        const Color expected = i == 1 ? page.currentColor : page.openColor;
        EXPECT_EQ(face.r, expected.r);
        EXPECT_EQ(face.g, expected.g);
    }
    // If the two colours had the same red, the red comparison in the loop could not tell a marked
    // cell from an unmarked one.
    EXPECT_NE(page.currentColor.r, page.openColor.r);
}

// Nine open levels fill page 0, and 9 / 9 already allows page 1, although its levels 10 to 18 are
// all still locked.
TEST_F(SelectLevelTest, NineUnlockedLevelsAllowASecondPage) {
    Unlock(9);
    OpenLevelPage();
    EXPECT_EQ(select().maxPage, 1);
    EXPECT_TRUE(IsActive("ButtonNext"));
    EXPECT_FALSE(IsActive("ButtonPrevious"));

    Click("ButtonNext");
    EXPECT_EQ(select().page, 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Number(i), std::to_string(i + 10));
        EXPECT_FALSE(Cell(i).interactable) << i;
    }
    EXPECT_FALSE(IsActive("ButtonNext"));
    EXPECT_TRUE(IsActive("ButtonPrevious"));
}

TEST_F(SelectLevelTest, PageFollowsTheCurrentLevel) {
    struct Case {
        int currentLevel, page;
    };
    Unlock(20);
    // The page is (currentLevel + 1) / 9 in whole numbers: 7 gives 0, 8 gives 1, 16 gives 1 and 17
    // gives 2. So the ninth level of a page already opens the following one.
    for (Case c : {Case{7, 0}, Case{8, 1}, Case{16, 1}, Case{17, 2}}) {
        store().SetInt(Keys::CurrentLevel(0), c.currentLevel);
        OpenLevelPage();
        EXPECT_EQ(select().page, c.page) << c.currentLevel;
        EXPECT_EQ(Number(0), std::to_string(9 * c.page + 1)) << c.currentLevel;
    }
}

TEST_F(SelectLevelTest, PagingStopsAtBothEnds) {
    Unlock(9);
    OpenLevelPage();
    // The handler is called directly because the button is hidden on the first page; the page
    // number itself must hold at 0, and below at maxPage.
    select().ButtonPrevious();
    EXPECT_EQ(select().page, 0);
    EXPECT_EQ(Number(0), "1");
    select().ButtonNext();
    select().ButtonNext();
    EXPECT_EQ(select().page, 1);
    EXPECT_EQ(Number(0), "10");
    Click("ButtonPrevious");
    EXPECT_EQ(select().page, 0);
    // On a middle page both buttons are shown.
    Unlock(18);
    // The new marks must count from this click on: with the limit for nine levels, page 1 would be
    // the last and ButtonNext would be hidden.
    Click("ButtonNext");
    EXPECT_TRUE(IsActive("ButtonNext"));
    EXPECT_TRUE(IsActive("ButtonPrevious"));
}

TEST_F(SelectLevelTest, ALevelCellStoresItsLevelAndStartsItsRun) {
    Unlock(23);
    store().SetInt(Keys::CurrentLevel(0), 20);
    OpenLevelPage();
    ASSERT_EQ(select().page, 2);
    EXPECT_EQ(Number(4), "23");
    // A different mode is stored first, so that the check below proves the cell writes "Level"
    // itself.
    store().SetString(Keys::OfflineMode, "Endless");

    // Level5 is cell 4, and on page 2 that is level 2 * 9 + 4 = 22, the last one Unlock(23)
    // opened.
    EXPECT_TRUE(Click("Level5"));
    EXPECT_EQ(store().GetInt(Keys::CurrentLevel(0)), 22);
    EXPECT_TRUE(app.log.Contains("CurrentLevel0 = 22"));
    EXPECT_EQ(store().GetString(Keys::OfflineMode), "Level");
    EXPECT_TRUE(StepUntilScene("Gameplay1"));
}

TEST_F(SelectLevelTest, ALockedLevelCannotBeChosen) {
    OpenLevelPage();
    EXPECT_FALSE(Click("Level2"));
    EXPECT_EQ(store().GetInt(Keys::CurrentLevel(0)), 0);
    // A run would start by changing the scene, so the test waits 90 frames before it trusts that
    // the menu has stayed.
    Frames(90);
    EXPECT_EQ(scene().name(), "Menu");
}

TEST_F(SelectLevelTest, ChangingTheGameTypeRebuildsThePageForThatType) {
    // The two types get different numbers of levels, so the page limit has to drop from 1 to 0 and
    // cell 2 has to lock when the type changes.
    Unlock(9, 0);
    Unlock(2, 1);
    OpenLevelPage();
    ASSERT_EQ(select().maxPage, 1);
    menu().ChangeTypeGame();
    EXPECT_EQ(select().maxPage, 0);
    EXPECT_TRUE(Cell(1).interactable);
    EXPECT_FALSE(Cell(2).interactable);
    EXPECT_EQ(menu().nameTypeGame3->text, "RACING 1");
}

}  // namespace
}  // namespace vh::test
