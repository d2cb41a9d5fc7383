/*
 * Maps the protocol's two failure enums to fixed names through plain switches. The returned views
 * point at string literals, so they stay valid for the whole run and the caller need not copy
 * them.
 */
#include "protocol/DisconnectCause.h"
#include "protocol/RoomError.h"

namespace vh::protocol {

std::string_view ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ClientDisconnect: return "ClientDisconnect";
        case DisconnectCause::ServerUnreachable: return "ServerUnreachable";
        case DisconnectCause::InvalidEndpoint: return "InvalidEndpoint";
        case DisconnectCause::ProtocolMismatch: return "ProtocolMismatch";
        case DisconnectCause::ServerShutdown: return "ServerShutdown";
        case DisconnectCause::ConnectionLost: return "ConnectionLost";
        case DisconnectCause::KickedMalformed: return "KickedMalformed";
        case DisconnectCause::KickedFlooding: return "KickedFlooding";
        case DisconnectCause::KickedSlow: return "KickedSlow";
        case DisconnectCause::HandshakeTimeout: return "HandshakeTimeout";
    }
    // An enum class can hold any value of its underlying type, so a number cast to
    // DisconnectCause, such as 11, matches no case and ends here.
    return "Unknown";
}

std::string_view ToString(RoomError error) {
    switch (error) {
        case RoomError::NoMatchingRoom: return "NoMatchingRoom";
        case RoomError::RoomLimitReached: return "RoomLimitReached";
        case RoomError::InvalidRequest: return "InvalidRequest";
        case RoomError::AlreadyInRoom: return "AlreadyInRoom";
        case RoomError::NotConnected: return "NotConnected";
        case RoomError::ServerFull: return "ServerFull";
    }
    // Reached by a byte cast to RoomError that names no enumerator, such as 6.
    return "Unknown";
}

}  // namespace vh::protocol
