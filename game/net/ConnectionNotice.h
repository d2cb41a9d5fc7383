#pragma once
// Tells the player in plain words why online play cannot go on: the connection to the room
// server ended or was never made, or the server refused to open a room. It fills and shows its
// panel, which offers a new search and the way back to the menu. A connection the player ended
// shows nothing, and neither does one lost after the match was over.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/net/NetCallbacks.h"

namespace vh {

class GameObject;
class Text;

class ConnectionNotice : public Component, public NetCallbacks {
public:
    GameObject* panel = nullptr;  // hidden until online play stops (authored)
    Text* titleText = nullptr;    // what happened (authored)
    Text* causeText = nullptr;    // why, in plain words (authored)

    void OnDisconnected(protocol::DisconnectCause cause) override;
    void OnFailedToConnect(protocol::DisconnectCause cause) override;
    // A room could not be created, the last step of the search (a random join found none).
    void OnCreateRoomFailed(protocol::RoomError error) override;

    // The cause as the player reads it; empty for the ones the player is not told of.
    static std::string_view Explain(protocol::DisconnectCause cause);
    static std::string_view Explain(protocol::RoomError error);

private:
    void Show(std::string_view title, std::string_view why);
};

}  // namespace vh
