#pragma once
// Why a connection ended or never came about. The server sends the causes it decides as the
// transport's disconnect data; the client adds the ones only it can see.
#include <cstdint>
#include <string_view>

namespace vh::protocol {

enum class DisconnectCause : uint32_t {
    None,
    ClientDisconnect,   // this client asked to leave
    ServerUnreachable,  // no endpoint answered
    InvalidEndpoint,    // an endpoint's host name did not resolve
    ProtocolMismatch,   // the server speaks another protocol version
    ServerShutdown,     // the server stopped
    ConnectionLost,     // the transport timed out
    KickedMalformed,    // the server received too many malformed packets from this client
    KickedFlooding,     // the client sent more than its rate allows
    KickedSlow,         // the client took the room's traffic more slowly than it came
    HandshakeTimeout,   // the client did not send its Hello in time
};
constexpr uint32_t kDisconnectCauseCount = 11;

std::string_view ToString(DisconnectCause cause);

}  // namespace vh::protocol
