/*
 * Runs the menu scene against a stored profile and checks what it shows, writes and opens in
 * return. A typical test writes the keys it needs, loads the scene, clicks buttons by object name,
 * then reads texts, active panels and the store. Keys that steer the start, such as the rating or
 * the selected type, have to be written before the load. The store outlives a load, which lets a
 * test load the menu again to see what it remembers. Skin tries also depend on the clock, which is
 * set by hand to make countdowns exact.
 */
#include "game/menu/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

class MenuTest : public MenuFixture {};

TEST_F(MenuTest, FreshProfileWritesFirstRunKeysAndOpensTheNamePanel) {
    // Nothing is stored before this load, so the values below come from the menu itself.
    Load("Menu");

    EXPECT_EQ(store().GetInt(Keys::Elo), 1000);
    EXPECT_EQ(store().GetString(Keys::FirstElo), "OK");
    EXPECT_EQ(store().GetString("Skin0"), "OK");
    EXPECT_EQ(store().GetString(Keys::FirstSkin), "OK");
    for (const char* key : {"LevelMode00", "LevelMode10", "LevelMode20", "LevelMode30"})
        EXPECT_EQ(store().GetString(key), "OK") << key;
    EXPECT_EQ(TextOf("eloText"), "ELO: 1000[+0]");
    EXPECT_EQ(TextOf("coinText"), "0");
    EXPECT_EQ(TextOf("nameTypeGame1"), "SHOOT");
    // The stored type counts from 0 and the number shown counts from 1, so type 0 reads "1" and
    // type 3 reads "4".
    EXPECT_EQ(TextOf("numberTypeGame"), "1");
    EXPECT_EQ(menu().nameTypeGame2->text, "SHOOT");
    EXPECT_EQ(menu().numberTypeGame3->text, "1");
    EXPECT_TRUE(IsActive("panelEnterName"));
    // Skin 0 is owned and shown: play, no buy.
    EXPECT_TRUE(IsActive("PanelModeGames"));
    EXPECT_FALSE(IsActive("ButtonBuy"));
}

TEST_F(MenuTest, RatingIsInitialisedOnceNotWheneverItReadsZero) {
    Load("Menu");
    // The first load has stored FirstElo, which marks the rating as initialised. A rating that
    // later drops to 0 must therefore stay 0 and not jump back to 1000.
    store().SetInt(Keys::Elo, 0);
    Load("Menu");
    EXPECT_EQ(store().GetInt(Keys::Elo), 0);
    EXPECT_EQ(TextOf("eloText"), "ELO: 0[+0]");
}

TEST_F(MenuTest, RatingLineShowsTheSignedLastChange) {
    struct Case {
        int elo, result;
        const char* line;
    };
    // The bracket shows the last change with its sign, and zero counts as "+0". The change is not
    // added to the rating: 1012 with -8 still reads 1012.
    for (Case c : {Case{1012, 12, "ELO: 1012[+12]"}, Case{1012, -8, "ELO: 1012[-8]"}, Case{950, 0, "ELO: 950[+0]"}}) {
        // Without this mark the load would treat the profile as new and replace the written rating
        // with 1000.
        store().SetString(Keys::FirstElo, "OK");
        store().SetInt(Keys::Elo, c.elo);
        store().SetInt(Keys::ResultElo, c.result);
        Load("Menu");
        EXPECT_EQ(TextOf("eloText"), c.line);
    }
}

TEST_F(MenuTest, RatingPromptShowsAfterMoreThanFiveRunsUntilAnswered) {
    // The bound is strict: five runs leave the prompt closed and the count untouched, while six
    // open it and set the count back to 0.
    store().SetInt(Keys::CountRateGame, 5);
    Load("Menu");
    EXPECT_FALSE(IsActive("panelRateGame"));
    EXPECT_EQ(store().GetInt(Keys::CountRateGame), 5);

    store().SetInt(Keys::CountRateGame, 6);
    Load("Menu");
    EXPECT_TRUE(IsActive("panelRateGame"));
    EXPECT_EQ(store().GetInt(Keys::CountRateGame), 0);

    Click("NeverRateGame");
    EXPECT_FALSE(IsActive("panelRateGame"));
    // Refusing for good stores the same answer as rating does, but opens no page.
    EXPECT_EQ(store().GetString(Keys::RateGame), "OK");
    EXPECT_TRUE(app.openedUrls.empty());
    // Nine runs would be enough for the prompt, so only the stored answer keeps it closed.
    store().SetInt(Keys::CountRateGame, 9);
    Load("Menu");
    EXPECT_FALSE(IsActive("panelRateGame"));
}

TEST_F(MenuTest, RatingOpensTheGamesOwnStorePage) {
    store().SetInt(Keys::CountRateGame, 6);
    Load("Menu");
    Click("RateGame");
    ASSERT_EQ(app.openedUrls.size(), 1u);
    EXPECT_EQ(app.openedUrls[0], "market://details?id=" + app.Service<BuildSettings>().storePackage);
    EXPECT_EQ(store().GetString(Keys::RateGame), "OK");
    EXPECT_FALSE(IsActive("panelRateGame"));
}

TEST_F(MenuTest, LaterClosesThePromptAndStoresNothing) {
    store().SetInt(Keys::CountRateGame, 6);
    Load("Menu");
    Click("LaterRateGame");
    EXPECT_FALSE(IsActive("panelRateGame"));
    // With no answer stored the prompt may return, but the count went back to 0 when it opened and
    // must first pass five again.
    EXPECT_EQ(store().GetString(Keys::RateGame), "");
}

TEST_F(MenuTest, GameTypeCyclesThroughTheFourTypesBackToShoot) {
    // Starting at 2 lets two clicks cover both a plain step, 2 to 3, and the wrap from 3 to 0.
    store().SetInt(Keys::TypeGame, 2);
    Load("Menu");
    Click("ChangeTypeGame");
    EXPECT_EQ(store().GetInt(Keys::TypeGame), 3);
    EXPECT_EQ(TextOf("nameTypeGame1"), "RACING 2");
    EXPECT_EQ(TextOf("numberTypeGame"), "4");

    Click("ChangeTypeGame");
    EXPECT_EQ(store().GetInt(Keys::TypeGame), 0);
    EXPECT_EQ(TextOf("nameTypeGame1"), "SHOOT");
    EXPECT_EQ(TextOf("numberTypeGame"), "1");
    EXPECT_EQ(menu().nameTypeGame2->text, "SHOOT");
    EXPECT_EQ(menu().nameTypeGame3->text, "SHOOT");
    EXPECT_EQ(menu().numberTypeGame2->text, "1");
    EXPECT_EQ(menu().numberTypeGame3->text, "1");
}

TEST_F(MenuTest, AStoredTypeOutsideTheFourReadsAsTheFirst) {
    // The value 7 is read as type 0 and not wrapped to 7 % 4 = 3, so the next click stores 1.
    store().SetInt(Keys::TypeGame, 7);
    Load("Menu");
    EXPECT_EQ(TextOf("nameTypeGame1"), "SHOOT");
    Click("ChangeTypeGame");
    EXPECT_EQ(store().GetInt(Keys::TypeGame), 1);
    EXPECT_EQ(TextOf("nameTypeGame1"), "RACING 1");
}

// A menu with skin 1 (price 1000, not owned) in the carousel.
class MenuSkinTest : public MenuFixture {
protected:
    void LoadWithSkin1(int coins) {
        store().SetInt(Keys::MainIDSkin, 1);
        store().SetInt(Keys::Coin, coins);
        // A start time of -1 means that no try is running; the menu writes the same value back
        // when a try ends.
        store().SetInt("TimeIDTry1", -1);
        Load("Menu");
    }
    // The try button's label: "TRY" or the countdown.
    std::string TryLabel() { return menu().buttonTry->transform().GetChild(0).gameObject().GetComponent<Text>()->text; }
};

TEST_F(MenuSkinTest, BuyingWithExactlyThePriceOwnsTheSkin) {
    // The lower edge of what is enough: 1000 coins less the price of 1000 leaves 0.
    LoadWithSkin1(1000);
    ASSERT_EQ(TextOf("priceText"), "1000");
    ASSERT_FALSE(IsActive("PanelModeGames"));

    EXPECT_TRUE(Click("ButtonBuy"));
    EXPECT_EQ(store().GetInt(Keys::Coin), 0);
    EXPECT_EQ(store().GetString("Skin1"), "OK");
    EXPECT_EQ(TextOf("coinText"), "0");
    EXPECT_FALSE(LastClickWasWrong());
    // The frame after the purchase shows play instead of buy.
    EXPECT_FALSE(IsActive("ButtonBuy"));
    EXPECT_TRUE(IsActive("PanelModeGames"));
}

TEST_F(MenuSkinTest, BuyingWithoutEnoughCoinsIsRefused) {
    // One coin short. The refusal is heard as the wrong click, and neither the coins nor the
    // ownership key changes.
    LoadWithSkin1(999);
    int clicks = Clicks();
    Click("ButtonBuy");
    EXPECT_EQ(store().GetInt(Keys::Coin), 999);
    EXPECT_EQ(store().GetString("Skin1"), "");
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_TRUE(LastClickWasWrong());
    EXPECT_TRUE(IsActive("ButtonBuy"));
}

TEST_F(MenuSkinTest, APriceLabelThatIsNoWholeNumberBuysNothing) {
    LoadWithSkin1(5000);
    // The purchase depends on the number in the button's label, and the whole text must be that
    // number: "1000 coins" begins with one and still buys nothing. The 5000 coins would cover the
    // real price, so only the label stops the purchase, and it does so without even a click sound.
    for (const char* label : {"", "abc", "1000 coins", "12.5"}) {
        menu().buttonBuy->transform().GetChild(0).gameObject().GetComponent<Text>()->text = label;
        int clicks = Clicks();
        Click("ButtonBuy");
        EXPECT_EQ(store().GetInt(Keys::Coin), 5000) << label;
        EXPECT_EQ(store().GetString("Skin1"), "") << label;
        EXPECT_EQ(Clicks(), clicks) << label;
    }
}

TEST_F(MenuSkinTest, TryButtonNeedsALoadedVideo) {
    LoadWithSkin1(0);
    EXPECT_FALSE(menu().buttonTry->interactable);
    // The fixture's ads do not load within a test, so the flag is written by hand to stand for a
    // loaded video.
    store().SetString(Keys::RequestRewardAds, "OK");
    Frames(1);
    EXPECT_TRUE(menu().buttonTry->interactable);
    EXPECT_EQ(TryLabel(), "TRY");

    // A reward flag left at 1 from before must be cleared by the click, or it could be taken for
    // the reward of the new video.
    store().SetInt(Keys::VideoAdRewarded, 1);
    EXPECT_TRUE(Click("ButtonTry"));
    EXPECT_EQ(store().GetInt(Keys::VideoAdRewarded), 0);
    // The video was shown, so it is no longer loaded, and the button waits for the next one.
    EXPECT_EQ(store().GetString(Keys::RequestRewardAds), "");
    EXPECT_FALSE(menu().buttonTry->interactable);
}

TEST_F(MenuSkinTest, ATryLastsSixHundredSecondsOfTheClock) {
    app.clock.Set(14, 0, 0);
    // The try began 599 seconds ago, so one of its 600 seconds is left and the label reads "0:01".
    // While it runs, the skin can be played but not bought or tried again.
    store().SetInt("TimeIDTry1", 14 * 3600 - 599);
    store().SetInt(Keys::MainIDSkin, 1);
    Load("Menu");
    EXPECT_EQ(TryLabel(), "0:01");
    EXPECT_TRUE(IsActive("PanelModeGames"));
    EXPECT_FALSE(IsActive("ButtonBuy"));
    EXPECT_FALSE(menu().buttonTry->interactable);

    // One second later the age is exactly 600, which already counts as ended.
    app.clock.Set(14, 0, 1);
    Frames(1);
    EXPECT_EQ(store().GetInt("TimeIDTry1"), -1);
    EXPECT_EQ(TryLabel(), "TRY");
    EXPECT_TRUE(IsActive("ButtonBuy"));
    EXPECT_FALSE(IsActive("PanelModeGames"));
}

TEST_F(MenuSkinTest, CountdownShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int secondsAgo;
        const char* label;
    };
    app.clock.Set(12, 0, 0);
    store().SetInt(Keys::MainIDSkin, 1);
    // The label shows 600 less the age: 55 seconds ago leaves 545, which is 9 minutes and 5
    // seconds, and 541 leaves 59.
    for (Case c : {Case{0, "10:00"}, Case{55, "9:05"}, Case{541, "0:59"}}) {
        store().SetInt("TimeIDTry1", 12 * 3600 - c.secondsAgo);
        Load("Menu");
        EXPECT_EQ(TryLabel(), c.label) << c.secondsAgo;
    }
}

TEST_F(MenuSkinTest, ANeverTriedSkinHasNoTryRunningJustAfterMidnight) {
    store().SetInt(Keys::MainIDSkin, 2);
    // This is second 540 of the day. If the missing start time of skin 2 were taken as second 0, a
    // try would seem to be running with a minute left.
    app.clock.Set(0, 9, 0);
    Load("Menu");
    store().SetString(Keys::RequestRewardAds, "OK");  // a rewarded video has loaded
    Frames(1);
    EXPECT_EQ(TryLabel(), "TRY");
    EXPECT_TRUE(menu().buttonTry->interactable);
    EXPECT_TRUE(IsActive("ButtonBuy"));
    EXPECT_FALSE(IsActive("PanelModeGames"));
}

TEST_F(MenuSkinTest, ATrysAgeRunsOnAcrossMidnightAndNeverGrowsWhenTheClockGoesBack) {
    struct Case {
        const char* what;
        int started;  // second of the day
        int now;
        const char* label;  // "TRY" once the try has ended
    };
    store().SetInt(Keys::MainIDSkin, 1);
    // A negative difference gets a day of 86400 seconds added. From 86340 to 60 that gives an age
    // of 120, leaving 480 or "8:00"; from 86399 to 0 it gives 1, leaving "9:59". A clock set back
    // one second gives 86399, far over 600, so the try ends instead of gaining time.
    for (Case c : {Case{"two minutes, across midnight", 23 * 3600 + 59 * 60, 60, "8:00"},
                   Case{"ten minutes, across midnight", 23 * 3600 + 59 * 60, 9 * 60, "TRY"},
                   Case{"begun at the day's last second", 86399, 0, "9:59"},
                   Case{"the clock set back five minutes", 12 * 3600, 12 * 3600 - 300, "TRY"},
                   Case{"the clock set back one second", 12 * 3600, 12 * 3600 - 1, "TRY"}}) {
        SCOPED_TRACE(c.what);
        store().SetInt("TimeIDTry1", c.started);
        app.clock.Set(c.now / 3600, c.now / 60 % 60, c.now % 60);
        Load("Menu");
        EXPECT_EQ(TryLabel(), c.label);
        EXPECT_EQ(IsActive("PanelModeGames"), std::string(c.label) != "TRY");
        // An ended try is cleared to -1 in the store, while a running one keeps its start time.
        EXPECT_EQ(store().GetInt("TimeIDTry1"), std::string(c.label) == "TRY" ? -1 : c.started);
    }
}

TEST_F(MenuTest, BackKeyOpensTheExitPanelOnce) {
    // A profile with this key set does not open the name panel at the start.
    store().SetString(Keys::FirstPlayername, "OK");
    Load("Menu");
    int clicks = Clicks();
    Back();
    EXPECT_TRUE(IsActive("panelExitGame"));
    EXPECT_EQ(Clicks(), clicks + 1);
    // With the exit panel already open, the key neither closes it nor clicks again.
    Back();
    EXPECT_TRUE(IsActive("panelExitGame"));
    EXPECT_EQ(Clicks(), clicks + 1);

    ClickIn("panelExitGame", "ClosePanel");
    EXPECT_FALSE(IsActive("panelExitGame"));
    Click("PanelSetting");
    // An open settings panel does not hold the exit panel back.
    Back();
    ASSERT_TRUE(IsActive("panelExitGame"));
    Click("ExitGame");
    EXPECT_TRUE(app.quitRequested);
}

TEST_F(MenuTest, PanelButtonsOpenTheirPanels) {
    store().SetString(Keys::FirstPlayername, "OK");
    Load("Menu");
    // The name panel must be closed here, or the last pair below would prove nothing.
    ASSERT_FALSE(IsActive("panelEnterName"));
    using Pair = std::pair<const char*, const char*>;
    // Buttons and panels differ in the case of their first letter, and object names are matched
    // exactly.
    for (auto [button, panel] : {Pair{"PanelSetting", "panelSetting"}, Pair{"PanelMoreGames", "panelMoreGames"},
                                 Pair{"PanelModeGames", "panelModeGame"}, Pair{"PanelEnterName", "panelEnterName"}}) {
        int clicks = Clicks();
        Click(button);
        EXPECT_TRUE(IsActive(panel)) << button;
        EXPECT_EQ(Clicks(), clicks + 1) << button;
    }
    // Stored first so that the "Level" read below can only come from the click.
    store().SetString(Keys::OfflineMode, "Endless");
    Click("PanelLevelMode");
    EXPECT_TRUE(IsActive("panelLevelMode"));
    EXPECT_EQ(store().GetString(Keys::OfflineMode), "Level");
}

TEST_F(MenuTest, MoreGamesButtonsOpenTheirTitlesPages) {
    Load("Menu");
    Click("PanelMoreGames");
    Click("LinkToGooglePlay7");
    ASSERT_EQ(app.openedUrls.size(), 1u);
    EXPECT_EQ(app.openedUrls[0], app.Service<BuildSettings>().titles[7].link);

    // An id outside the table only clicks.
    for (int id : {-1, 20}) {
        int clicks = Clicks();
        menu().LinkToGooglePlay(id);
        // The list still holds the page opened above, so a size of 1 means that nothing was added.
        EXPECT_EQ(app.openedUrls.size(), 1u) << id;
        EXPECT_EQ(Clicks(), clicks + 1) << id;
    }
}

TEST_F(MenuTest, MenuFadesInFromBlackOverOneSecond) {
    Load("Menu");
    Image* fade = menu().bgTranstation;
    ASSERT_TRUE(fade->gameObject().activeSelf());
    EXPECT_GT(fade->color.a, 0.9f);
    Seconds(0.5f);
    // Opacity falls evenly from 1 to 0, so half a second leaves about 0.5; the tolerance of 0.05
    // is worth three frames at 60 per second.
    EXPECT_NEAR(fade->color.a, 0.5f, 0.05f);
    Seconds(0.55f);
    // After 1.05 seconds the image is switched off, not just transparent.
    EXPECT_FALSE(fade->gameObject().activeSelf());
}

TEST_F(MenuTest, EnteringAnEndlessRunFadesOutThenLoadsTheTypesScene) {
    store().SetInt(Keys::TypeGame, 2);
    Load("Menu");
    // Waits out the fade-in, which uses the same image, so that finding it active below means the
    // fade-out has begun.
    Seconds(1.2f);
    Click("PanelModeGames");
    Click("EnterGameplayOffline1");
    EXPECT_EQ(store().GetString(Keys::OfflineMode), "Endless");
    ASSERT_TRUE(menu().bgTranstation->gameObject().activeSelf());

    // The fade measures unscaled time, so stopping time does not hold it up.
    app.time.timeScale = 0;
    int frames = 0;
    // The limit of 200 frames ends the loop if the scene never changes.
    while (scene().name() == "Menu" && frames < 200) {
        app.Step();
        ++frames;
    }
    EXPECT_EQ(scene().name(), "Gameplay3");
    // About one second at 60 frames per second, and one frame after full black.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
}

TEST_F(MenuTest, EnteringOnlineStoresTheRoomSizeAndLoadsTheOnlineScene) {
    store().SetInt(Keys::TypeGame, 1);
    Load("Menu");
    Click("PanelModeGames");
    Click("EnterGameplayOnline4");
    EXPECT_EQ(store().GetInt(Keys::SizeRoom), 4);
    // Covers the one-second fade-out and the scene load after it.
    Seconds(1.2f);
    EXPECT_EQ(scene().name(), "Gameplay2Multiplayer");
}

}  // namespace
}  // namespace vh::test
