#pragma once
// Where and how a NetClient connects.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/LocalServer.h"
#include "protocol/Protocol.h"

namespace vh {

struct NetEndpoint {
    std::string host;
    uint16_t port = protocol::kDefaultPort;

    // "HOST:PORT" (a port from 1 to 65535), or nothing.
    static std::optional<NetEndpoint> Parse(std::string_view hostAndPort);
    bool operator==(const NetEndpoint&) const = default;
};

struct NetSettings {
    // The servers to choose from (one per region); empty: a server on this machine on
    // `embeddedPort`, started in this process by `startLocalServer` unless one already listens.
    std::vector<NetEndpoint> servers;
    uint16_t embeddedPort = protocol::kDefaultPort;
    LocalServerStarter startLocalServer;  // none: only a server already listening is used
    bool autoJoinLobby = true;       // enter the lobby right after connecting
    double pingWindowSeconds = 1.0;  // after the first endpoint answers, how long the others may take
    int timeoutMs = 10000;           // a server that stops answering is given up after this
    double disconnectGraceSeconds = 2.0;  // how long a disconnect waits for the server to take what was sent
};

}  // namespace vh
