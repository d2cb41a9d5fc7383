/*
 * Checks how game types map to display names and scene names, how stored keys are spelled, and
 * what a won level writes to the profile. The first two tests are a pair: one takes the types
 * through the lookups and back again, the other feeds names and numbers that must yield no type.
 * Winning is checked through literal keys, so a change in how keys are joined shows there as well.
 */
#include <gtest/gtest.h>

#include "engine/store/ProfileStore.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {
namespace {

TEST(GameType, NamesAndScenesOfEachType) {
    struct Case {
        GameType type;
        const char* name;
        const char* offline;
        const char* online;
    };
    for (const Case& c : {Case{GameType::Shoot, "SHOOT", "Gameplay1", "Gameplay1Multiplayer"},
                          Case{GameType::Racing1, "RACING 1", "Gameplay2", "Gameplay2Multiplayer"},
                          Case{GameType::Survival, "SURVIVAL", "Gameplay3", "Gameplay3Multiplayer"},
                          Case{GameType::Racing2, "RACING 2", "Gameplay4", "Gameplay4Multiplayer"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameTypeFromInt(ToInt(c.type)), c.type);
        EXPECT_EQ(DisplayName(c.type), c.name);
        EXPECT_EQ(OfflineScene(c.type), c.offline);
        EXPECT_EQ(OnlineScene(c.type), c.online);
        EXPECT_EQ(GameTypeOfScene(c.offline), c.type);
        EXPECT_EQ(GameTypeOfScene(c.online), c.type);
        EXPECT_FALSE(IsOnlineScene(c.offline));
        EXPECT_TRUE(IsOnlineScene(c.online));
    }
}

// The names are near misses: a digit out of range, another letter case, a suffix cut short or
// overrun. "Gameplay12" would pass a check of the prefix alone, so the whole name has to match.
TEST(GameType, OtherScenesAndStoredValuesHaveNoGameType) {
    for (const char* name : {"Menu", "Splash", "Gameplay5", "Gameplay0", "gameplay1", "Gameplay1Multi", "Gameplay12",
                             "Gameplay1Multiplayer2", ""}) {
        EXPECT_FALSE(ParseGameplayScene(name)) << name;
        EXPECT_FALSE(IsOnlineScene(name)) << name;
    }
    for (int stored : {-1, 4, 1000}) EXPECT_FALSE(GameTypeFromInt(stored)) << stored;
}

TEST(ProfileKeys, CompositeKeysJoinDecimalsWithoutSeparator) {
    EXPECT_EQ(Keys::CurrentLevel(2), "CurrentLevel2");
    // Type and level run together, so the type must stay one digit: type 11 with level 2 would
    // give this same key.
    EXPECT_EQ(Keys::LevelMode(1, 12), "LevelMode112");
    EXPECT_EQ(Keys::LevelMode(0, -1), "LevelMode0-1");
    EXPECT_EQ(Keys::Skin(14), "Skin14");
    EXPECT_EQ(Keys::TimeIDTry(3), "TimeIDTry3");
}

TEST(LevelProgress, WinningUnlocksTheNextLevelOfTheStoredTypeAndMakesItCurrent) {
    auto store = ProfileStore::InMemory();
    store->SetInt(Keys::TypeGame, 1);
    // No level is stored yet, so the current one reads as 0 and the win unlocks 0 + 1: type 1,
    // level 1, hence "LevelMode11".
    RecordLevelWon(*store);
    EXPECT_EQ(store->GetString("LevelMode11"), "OK");
    EXPECT_EQ(store->GetInt("CurrentLevel1"), 1);

    store->SetInt("CurrentLevel1", 3);
    RecordLevelWon(*store);
    EXPECT_EQ(store->GetString("LevelMode14"), "OK");
    EXPECT_EQ(store->GetInt("CurrentLevel1"), 4);
    EXPECT_EQ(store->GetInt("CurrentLevel0"), 0) << "other game types keep their level";
}

}  // namespace
}  // namespace vh
