/*
 * Turns a state into its name; the views point at string literals, so they stay valid for the
 * program's whole run.
 */
#include "engine/net/ConnectionState.h"

namespace vh {

std::string_view ToString(ConnectionState state) {
    switch (state) {
        case ConnectionState::Disconnected: return "Disconnected";
        case ConnectionState::ConnectingToServer: return "ConnectingToServer";
        case ConnectionState::ConnectedToMaster: return "ConnectedToMaster";
        case ConnectionState::JoiningLobby: return "JoiningLobby";
        case ConnectionState::JoinedLobby: return "JoinedLobby";
        case ConnectionState::JoiningRoom: return "JoiningRoom";
        case ConnectionState::CreatingRoom: return "CreatingRoom";
        case ConnectionState::Joined: return "Joined";
        case ConnectionState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value outside the enum's list, since the switch names each state.
    return "Unknown";
}

}  // namespace vh
