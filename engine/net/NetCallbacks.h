#pragma once
// The room service's callbacks for components: every active, enabled component of the active
// scene that inherits NetCallbacks receives each one, on the main thread, between frames.
#include "protocol/DisconnectCause.h"
#include "protocol/RoomError.h"

namespace vh {

class NetCallbacks {
public:
    virtual ~NetCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnJoinRandomFailed(protocol::RoomError error) {}
    virtual void OnCreateRoomFailed(protocol::RoomError error) {}
    virtual void OnFailedToConnect(protocol::DisconnectCause cause) {}
    virtual void OnJoinedRoom() {}
    virtual void OnPlayerEnteredRoom(int actor) {}
    virtual void OnPlayerLeftRoom(int actor) {}
    virtual void OnMasterClientSwitched(int newMaster) {}
    virtual void OnDisconnected(protocol::DisconnectCause cause) {}
};

}  // namespace vh
