#include "game/foundation/ProfileKeys.h"

#include "engine/store/ProfileStore.h"

namespace vh {

namespace Keys {
std::string CurrentLevel(int typeGame) { return "CurrentLevel" + std::to_string(typeGame); }
std::string LevelMode(int typeGame, int level) { return "LevelMode" + std::to_string(typeGame) + std::to_string(level); }
std::string Skin(int skinIndex) { return "Skin" + std::to_string(skinIndex); }
std::string TimeIDTry(int skinIndex) { return "TimeIDTry" + std::to_string(skinIndex); }
std::string FirstPlayHint(int typeGame) { return "FirstPlayHint" + std::to_string(typeGame); }
}  // namespace Keys

void RecordLevelWon(ProfileStore& store) {
    int t = store.GetInt(Keys::TypeGame);
    int c = store.GetInt(Keys::CurrentLevel(t));
    store.SetString(Keys::LevelMode(t, c + 1), Keys::Ok);
    store.SetInt(Keys::CurrentLevel(t), c + 1);
}

}  // namespace vh
