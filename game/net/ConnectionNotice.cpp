/*
 * Turns network callbacks into a title and a sentence and puts them on the panel. Each callback
 * passes its cause through Explain to Show, which alone decides whether the player sees anything.
 * An empty sentence is the agreed sign for silence, so a cause is muted in Explain and not in the
 * callbacks.
 */
#include "game/net/ConnectionNotice.h"

#include <string>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "game/foundation/DisplayText.h"
#include "game/match/GameManager.h"

namespace vh {

using protocol::DisconnectCause;
using protocol::RoomError;

// One sentence a line, each short enough for the notice's card.
std::string_view ConnectionNotice::Explain(DisconnectCause cause) {
    // The returned views point at string literals, so they stay valid after the call. There is no
    // default case: a cause without its own sentence falls through to the general one at the end.
    switch (cause) {
        case DisconnectCause::None:
        // The empty text makes Show return before it touches the panel.
        case DisconnectCause::ClientDisconnect: return "";
        case DisconnectCause::ServerUnreachable:
            return "The game server did not answer.\nCheck your connection and try again.";
        case DisconnectCause::InvalidEndpoint: return "The game server's address is unknown.";
        case DisconnectCause::ProtocolMismatch:
            return "The game server runs another version.\nUpdate the game to play online.";
        case DisconnectCause::ServerShutdown: return "The game server was shut down.\nTry again in a moment.";
        case DisconnectCause::ConnectionLost: return "The game server stopped answering.\nTry again in a moment.";
        case DisconnectCause::KickedMalformed:
            return "The game server closed the connection:\nit received damaged data.";
        case DisconnectCause::KickedFlooding:
            return "The game server closed the connection:\nthis device sent more than it allows.";
        case DisconnectCause::KickedSlow:
            return "The game server closed the connection:\nthis connection was too slow.";
        case DisconnectCause::HandshakeTimeout:
            return "The game server closed the connection:\nthis device did not answer in time.";
    }
    return "The connection to the server ended.";
}

std::string_view ConnectionNotice::Explain(RoomError error) {
    switch (error) {
        case RoomError::ServerFull: return "The game server is full.\nTry again in a moment.";
        case RoomError::RoomLimitReached: return "The game server has no room left.\nTry again in a moment.";
        case RoomError::NotConnected: return "The connection to the server ended.";
        // Other errors share this sentence, so a new RoomError value needs a case only if the
        // player should read something more exact.
        default: return "The game server could not open a room.";
    }
}

void ConnectionNotice::OnDisconnected(DisconnectCause cause) { Show("CONNECTION LOST", Explain(cause)); }

void ConnectionNotice::OnFailedToConnect(DisconnectCause cause) { Show("NO CONNECTION", Explain(cause)); }

void ConnectionNotice::OnCreateRoomFailed(RoomError error) { Show("NO ROOM", Explain(error)); }

// A later notice overwrites both texts, so the panel tells the latest cause that passed the
// checks.
void ConnectionNotice::Show(std::string_view title, std::string_view why) {
    if (why.empty() || !panel) return;
    auto& manager = GameManager::Instance();
    // Once the match has ended, a lost connection no longer matters to the player. Without a game
    // manager there is no match state to ask, and the notice is shown.
    if (manager && manager->statusGame == GameManager::StatusGame::End) return;
    app().log.Info(std::string("[net] the player is told: ") + std::string(why));
    SetText(titleText, std::string(title));
    SetText(causeText, std::string(why));
    // Shown last, when both texts are already filled in.
    panel->SetActive(true);
}

}  // namespace vh
