#pragma once
// Tells the player in plain words why an online scene lost its connection to the room server, or
// never made one: it fills and shows its panel, which offers a new search and the way back to
// the menu. A connection the player ended shows nothing, and neither does one lost after the
// match was over.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/net/NetCallbacks.h"

namespace vh {

class GameObject;
class Text;

class DisconnectNotice : public Component, public NetCallbacks {
public:
    GameObject* panel = nullptr;     // hidden until a connection ends (authored)
    Text* titleText = nullptr;       // what happened (authored)
    Text* causeText = nullptr;       // why, in plain words (authored)

    void OnDisconnected(protocol::DisconnectCause cause) override;
    void OnFailedToConnect(protocol::DisconnectCause cause) override;

    // The cause as the player reads it; empty for the ones the player is not told of.
    static std::string_view Explain(protocol::DisconnectCause cause);

private:
    void Show(std::string_view title, protocol::DisconnectCause cause);
};

}  // namespace vh
