/*
 * Builds the composite profile keys and wraps the store's reads and additions in the range that
 * each value may take. The level-progress rule is built on those same readers, so a damaged game
 * type or level is replaced by its default before it can form a key.
 */
#include "game/foundation/ProfileKeys.h"

#include <algorithm>
#include <limits>

#include "engine/store/ProfileStore.h"

namespace vh {

namespace Keys {
std::string CurrentLevel(int typeGame) { return "CurrentLevel" + std::to_string(typeGame); }
// The game type is a single digit, so type 1 and level 12 give "LevelMode112", which reads only
// one way.
std::string LevelMode(int typeGame, int level) { return "LevelMode" + std::to_string(typeGame) + std::to_string(level); }
std::string Skin(int skinIndex) { return "Skin" + std::to_string(skinIndex); }
std::string TimeIDTry(int skinIndex) { return "TimeIDTry" + std::to_string(skinIndex); }
std::string FirstPlayHint(int typeGame) { return "FirstPlayHint" + std::to_string(typeGame); }
}  // namespace Keys

GameType StoredGameType(const ProfileStore& store) {
    return GameTypeFromInt(store.GetIntInRange(Keys::TypeGame, 0, kGameTypeCount - 1, 0)).value_or(GameType::Shoot);
}

int StoredSkinIndex(const ProfileStore& store) { return store.GetIntInRange(Keys::MainIDSkin, 0, kSkinCount - 1, 0); }

int StoredCurrentLevel(const ProfileStore& store, GameType type) {
    return store.GetIntInRange(Keys::CurrentLevel(ToInt(type)), 0, kLevelCount - 1, 0);
}

int StoredTryStart(const ProfileStore& store, int skinIndex) {
    // The default is -1 because 0 is a real start, midnight.
    return store.GetIntInRange(Keys::TimeIDTry(skinIndex), 0, kSecondsPerDay - 1, -1);
}

int StoredCoin(const ProfileStore& store) {
    return store.GetIntInRange(Keys::Coin, 0, std::numeric_limits<int>::max(), 0);
}

OfflineMode StoredOfflineMode(const ProfileStore& store) {
    std::string mode = store.GetString(Keys::OfflineMode);
    if (mode == Keys::Level) return OfflineMode::Level;
    if (mode == Keys::Endless) return OfflineMode::Endless;
    return OfflineMode::None;
}

int AddCoin(ProfileStore& store, int delta) {
    return store.AddInt(Keys::Coin, delta, 0, std::numeric_limits<int>::max());
}

void CountFinishedRun(ProfileStore& store) {
    store.AddInt(Keys::CountRateGame, 1, 0, std::numeric_limits<int>::max());
}

void RecordLevelWon(ProfileStore& store) {
    GameType type = StoredGameType(store);
    int t = ToInt(type);
    // Winning level 4 gives 5; winning the last, 998, gives min(999, 998), so the index never
    // leaves the range that StoredCurrentLevel accepts.
    int next = std::min(StoredCurrentLevel(store, type) + 1, kLevelCount - 1);
    store.SetString(Keys::LevelMode(t, next), Keys::Ok);
    store.SetInt(Keys::CurrentLevel(t), next);
}

}  // namespace vh
