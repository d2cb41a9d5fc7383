// A damaged or hand-edited profile: every stored integer at an extreme value, walked through the
// menu, its panels and every offline game type. Values outside their range read as their
// defaults and sums saturate, so nothing overflows (the sanitizers would stop the test), no
// index leaves its table and no screen shows a nonsense value.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/menu/SelectLevel.h"
#include "game/menu/Swipe.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

constexpr int kExtremes[] = {INT_MIN, -1, 1 << 30, INT_MAX};

class StoredValuesTest : public MenuFixture {
protected:
    // Every integer key the game reads, at `value`; the first-run markers set so that nothing
    // rewrites them first.
    void Damage(int value) {
        for (const char* flag : {Keys::FirstPlayername, Keys::FirstElo, Keys::FirstSkin, Keys::FirstQualityGraphic,
                                 Keys::FirstIDGamePopupAds})
            store().SetString(flag, Keys::Ok);
        for (const char* key : {Keys::TypeGame, Keys::MainIDSkin, Keys::QualityGraphic, Keys::IDGamePopupAds,
                                Keys::Coin, Keys::Elo, Keys::ResultElo, Keys::CountRateGame, Keys::SizeRoom,
                                Keys::VideoAdRewarded, Keys::BestScore1, Keys::BestScore2})
            store().SetInt(key, value);
        for (GameType t : kGameTypes) store().SetInt(Keys::CurrentLevel(ToInt(t)), value);
        for (int s = 0; s < kSkinCount; ++s) store().SetInt(Keys::TimeIDTry(s), value);
    }
    std::string TryLabel() { return menu().buttonTry->transform().GetChild(0).gameObject().GetComponent<Text>()->text; }
    void SwipeOnce(bool left) {
        vh::Swipe* swipe = scene().Find("SkinModify")->GetComponent<vh::Swipe>();
        (left ? swipe->isEventHandleLeft : swipe->isEventHandleRight) = true;
        app.Step();
    }
};

TEST_F(StoredValuesTest, ExtremeStoredIntegersReadAsTheirDefaultsOnEveryScreen) {
    for (int value : kExtremes) {
        SCOPED_TRACE("stored " + std::to_string(value));
        Damage(value);
        Load("Menu");
        Frames(2);

        // Menu: an unknown game type shows the first one; a try start that is no second of the
        // day is no try, so the skin (index 0 when the stored one is no skin) shows TRY.
        EXPECT_EQ(TextOf("nameTypeGame1"), "SHOOT");
        EXPECT_EQ(TextOf("numberTypeGame"), "1");
        EXPECT_EQ(TextOf("coinText"), std::to_string(value < 0 ? 0 : value));
        EXPECT_EQ(TryLabel(), "TRY");
        Click("ChangeTypeGame");
        EXPECT_EQ(store().GetInt(Keys::TypeGame), 1);

        // The popup shows a title of its table and moves on within it.
        int nextTitle = store().GetInt(Keys::IDGamePopupAds);
        EXPECT_GE(nextTitle, 0);
        EXPECT_LT(nextTitle, 20);

        // The carousel steps from a skin of its list.
        SwipeOnce(true);
        EXPECT_EQ(store().GetInt(Keys::MainIDSkin), kSkinCount - 1);
        SwipeOnce(false);
        EXPECT_EQ(store().GetInt(Keys::MainIDSkin), 0);

        // Buying: a balance below the price is refused, one at the top pays and stays in range.
        store().SetString(Keys::Skin(0), "");
        Frames(1);
        ASSERT_TRUE(IsActive("ButtonBuy"));
        Click("ButtonBuy");
        int coin = store().GetInt(Keys::Coin);
        EXPECT_EQ(coin, value == INT_MIN || value == -1 ? value : value - 1000);
        store().SetString(Keys::Skin(0), Keys::Ok);

        // Quality steps from the default level when the stored one is none.
        Click("PanelSetting");
        Click("SetQualityGraphic");
        EXPECT_EQ(store().GetInt(Keys::QualityGraphic), 4);
        ClickIn("panelSetting", "ClosePanel");

        // The level page opens on the first page and pages within its levels.
        Click("PanelModeGames");
        Click("PanelLevelMode");
        SelectLevel& levels = *menu().selectLevel;
        EXPECT_EQ(levels.page, 0);
        levels.ButtonNext();
        levels.ButtonPrevious();
        EXPECT_EQ(levels.page, 0);
    }
}

TEST_F(StoredValuesTest, ExtremeStoredIntegersPlayEveryGameTypeFromItsFirstLevel) {
    for (int value : kExtremes) {
        for (GameType type : kGameTypes) {
            SCOPED_TRACE("stored " + std::to_string(value) + ", game type " + std::to_string(ToInt(type)));
            Damage(value);
            store().SetString(Keys::OfflineMode, Keys::Level);
            Load(OfflineScene(type));
            GameManager& manager = *GameManager::Instance();
            ASSERT_TRUE(manager.mainPlayer);
            EXPECT_EQ(manager.idSkin, 0);
            EXPECT_EQ(TextOf("levelText"), "LEVEL 1");
            Tap();
            Frames(30);

            // The run's coins (ten for the score types) saturate at the top of the balance.
            store().SetInt(Keys::Coin, INT_MAX - 1);
            Player& gun = *manager.mainPlayer;
            gun.score = 80;
            gun.statusPlayer = Player::StatusPlayer::End;
            Frames(2);
            if (type == GameType::Shoot || type == GameType::Survival) EXPECT_EQ(gun.coin, type == GameType::Shoot ? 10 : 20);
            EXPECT_EQ(store().GetInt(Keys::Coin), gun.coin > 0 ? INT_MAX : INT_MAX - 1);
        }
    }
}

TEST(StoredIntTest, ReadsWithinItsRangeAndAddsWithoutOverflow) {
    auto store = ProfileStore::InMemory();
    EXPECT_EQ(store->GetIntInRange("Never", 0, 3, 2), 2);
    struct Case {
        int stored, lo, hi, fallback, read;
    };
    for (Case c : {Case{0, 0, 3, 2, 0}, Case{3, 0, 3, 2, 3}, Case{4, 0, 3, 2, 2}, Case{-1, 0, 3, 2, 2},
                   Case{INT_MIN, -1, 86399, -1, -1}, Case{INT_MAX, 0, INT_MAX, 0, INT_MAX}}) {
        store->SetInt("Key", c.stored);
        EXPECT_EQ(store->GetIntInRange("Key", c.lo, c.hi, c.fallback), c.read) << c.stored;
    }
    struct Sum {
        int stored, delta, result;
    };
    for (Sum c : {Sum{INT_MAX, 19, INT_MAX}, Sum{INT_MAX - 5, 3, INT_MAX - 2}, Sum{10, -1000, 0}, Sum{-7, 5, 5},
                  Sum{INT_MIN, INT_MIN, 0}, Sum{5, INT_MAX, INT_MAX}}) {
        store->SetInt("Coin", c.stored);
        EXPECT_EQ(AddCoin(*store, c.delta), c.result) << c.stored << " + " << c.delta;
        EXPECT_EQ(store->GetInt("Coin"), c.result);
    }
}

}  // namespace
}  // namespace vh::test
