#pragma once
// The script lines that take a player from a fresh profile into an online match.
#include <string>

namespace vh::e2e {

// Into the menu with `name` and game type `typeGame`, then online with a room of `size`, until
// the online scene of that game type is up (the client then looks for a room).
inline std::string IntoOnlineScene(const std::string& name, int typeGame, int size) {
    return "set store string FirstPlayername OK\n"
           "set store string NamePlayer " + name + "\n"
           "set store int TypeGame " + std::to_string(typeGame) + "\n"
           "until-scene Menu 20\n"
           "seconds 1.2\n"
           "click PanelModeGames\n"
           "click EnterGameplayOnline" + std::to_string(size) + "\n"
           "until-scene Gameplay" + std::to_string(typeGame + 1) + "Multiplayer 20\n";
}

}  // namespace vh::e2e
