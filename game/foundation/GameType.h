#pragma once
// The four game types ("TypeGame" 0..3), their display names and scenes, and how a gameplay
// component tells the game type and the network status from the active scene's name.
#include <string>
#include <string_view>

namespace vh {

namespace GameType {
constexpr int Shoot = 0;
constexpr int Racing1 = 1;
constexpr int Survival = 2;
constexpr int Racing2 = 3;
constexpr int Count = 4;

// "SHOOT", "RACING 1", "SURVIVAL", "RACING 2"; "" outside 0..3.
std::string_view DisplayName(int typeGame);
// "Gameplay1".."Gameplay4".
std::string OfflineScene(int typeGame);
// "Gameplay1Multiplayer".."Gameplay4Multiplayer".
std::string OnlineScene(int typeGame);
// The game type of a gameplay scene name (offline or online), or -1 for any other name.
int FromSceneName(std::string_view sceneName);
// True for "Gameplay1Multiplayer".."Gameplay4Multiplayer".
bool IsOnlineScene(std::string_view sceneName);
// The game type of the active scene of the current App, or -1.
int OfActiveScene();
}  // namespace GameType

// The name of the menu scene.
inline constexpr std::string_view kMenuScene = "Menu";

}  // namespace vh
