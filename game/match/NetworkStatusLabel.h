#pragma once
// The connection status while an online scene connects: the client's connection state as words
// with the animated dots, on this label and on the match controller's status text. Once the
// client is in a room it hands the controller over to waiting for players and stays disabled.
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace vh {

class Text;

class NetworkStatusLabel : public Component {
public:
    Text* statusNetworkText = nullptr;

    void Update() override;

    // The dots of the waiting texts for this moment of the scene.
    std::string GetConnectingDots();
    // "ConnectingToServer" as " Connecting To Server": a space before every capital letter.
    static std::string SpacedWords(std::string_view name);
};

}  // namespace vh
