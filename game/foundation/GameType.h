#pragma once
// The four game types (the stored "TypeGame" 0..3), their display names and scenes, and how a
// gameplay scene's name tells its game type and whether it is played online. Components read the
// scene's name once, when they are created, and keep what it says.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

enum class GameType : int { Shoot = 0, Racing1 = 1, Survival = 2, Racing2 = 3 };

inline constexpr int kGameTypeCount = 4;
inline constexpr std::array<GameType, kGameTypeCount> kGameTypes = {GameType::Shoot, GameType::Racing1,
                                                                    GameType::Survival, GameType::Racing2};

// The stored integer of a game type.
constexpr int ToInt(GameType type) { return static_cast<int>(type); }
// The game type of a stored "TypeGame" value; nothing outside 0..3.
std::optional<GameType> GameTypeFromInt(int typeGame);

// "SHOOT", "RACING 1", "SURVIVAL", "RACING 2".
std::string_view DisplayName(GameType type);
// "Gameplay1".."Gameplay4".
std::string OfflineScene(GameType type);
// "Gameplay1Multiplayer".."Gameplay4Multiplayer".
std::string OnlineScene(GameType type);

// What a gameplay scene's name says.
struct GameplayScene {
    GameType type = GameType::Shoot;
    bool online = false;
};
// The game type and network status of a gameplay scene name; nothing for any other name.
std::optional<GameplayScene> ParseGameplayScene(std::string_view sceneName);
// The game type of a gameplay scene name (offline or online); nothing for any other name.
std::optional<GameType> GameTypeOfScene(std::string_view sceneName);
// True for "Gameplay1Multiplayer".."Gameplay4Multiplayer".
bool IsOnlineScene(std::string_view sceneName);

// The name of the menu scene.
inline constexpr std::string_view kMenuScene = "Menu";

}  // namespace vh
