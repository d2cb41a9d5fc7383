/*
 * Polls the network client each frame and writes its state, split into words and followed by the
 * animated dots, to two labels. The frame that finds the client in a room still writes the text,
 * then disables this component and moves the match controller on to SearchingForPlayer.
 */
#include "game/match/NetworkStatusLabel.h"

#include <cctype>

#include "engine/core/App.h"
#include "engine/net/ConnectionState.h"
#include "engine/net/NetService.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DisplayText.h"
#include "game/match/ConnectingDots.h"
#include "game/match/GameManager.h"

namespace vh {

std::string NetworkStatusLabel::SpacedWords(std::string_view name) {
    std::string out;
    for (char c : name) {
        // The cast is needed because std::isupper is undefined for a negative char value.
        if (std::isupper(static_cast<unsigned char>(c))) out += ' ';
        out += c;
    }
    return out;
}

std::string NetworkStatusLabel::GetConnectingDots() { return ConnectingDots(app().time.UnscaledSinceLevelLoad()); }

void NetworkStatusLabel::Update() {
    NetClient& client = app().Service<NetService>().client();
    std::string status = SpacedWords(ToString(client.State())) + GetConnectingDots();
    auto& manager = GameManager::Instance();
    if (manager) SetText(manager->statusNetworkText, status);
    SetText(statusNetworkText, status);
    if (!client.InRoom()) return;
    SetEnabled(false);
    if (!manager) return;
    if (manager->timeSearchingForPlayer) manager->timeSearchingForPlayer->SetActive(true);
    manager->statusGame = GameManager::StatusGame::SearchingForPlayer;
}

}  // namespace vh
