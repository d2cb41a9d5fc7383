#pragma once
// Brings an online gameplay scene's client into a room: connects once with the game version,
// joins a random open room of the chosen game type and room size, and creates one when none is
// free (the creator becomes the master client). The rest happens in the components that react
// to the joined room.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/NetCallbacks.h"

namespace vh {

class MatchmakingConnector : public Component, public NetCallbacks {
public:
    // Connect on its own in the first frames (authored).
    bool AutoConnect = true;
    // First part of the game-version string (authored); the scene's build index is the second.
    uint8_t Version = 1;
    // A connect attempt is still to be made.
    bool ConnectInUpdate = true;
    // The room size, from "SizeRoom".
    int sizeRoom = 2;

    // "VornhelmTypeGame" + game type + "SizeRoom" + room size: the matching key of the stored values.
    static std::string MatchingKey(int typeGame, int sizeRoom);
    // `Version` + "." + the active scene's build index, for example "1.6".
    std::string GameVersion();

    void Awake() override;
    void Update() override;

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnJoinRandomFailed(protocol::RoomError error) override;
    void OnFailedToConnect(protocol::DisconnectCause cause) override;
    void OnJoinedRoom() override;
};

}  // namespace vh
