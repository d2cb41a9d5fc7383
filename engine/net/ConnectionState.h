#pragma once
// Where a NetClient stands, step by step. The names are shown to players with a space before
// each capital ("Connecting To Server"), so they read as words.
#include <string_view>

namespace vh {

enum class ConnectionState {
    Disconnected,
    ConnectingToServer,  // reaching the endpoints and trading versions; the fastest one is kept
    ConnectedToMaster,   // connected, in no lobby and no room
    JoiningLobby,
    JoinedLobby,
    JoiningRoom,         // a random join is under way
    CreatingRoom,
    Joined,              // in a room
    Disconnecting,
};

std::string_view ToString(ConnectionState state);

}  // namespace vh
