#pragma once
// The room service's limits and intervals; the defaults are safe for a public server.
#include <cstdint>
#include <string>

#include "protocol/Protocol.h"

namespace vh::server {

struct ServerSettings {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = protocol::kDefaultPort;  // 0: any free port
    int maxPeers = 1024;               // connections at once (the transport allows up to 4095)
    int maxRooms = 1000;
    int maxPlayersPerRoom = 16;        // the largest maximum a room may be created with
    int maxCacheEntries = 2000;        // kept spawns and calls per room
    int maxPacketBytes = static_cast<int>(protocol::kMaxPacketBytes);  // larger packets are malformed
    size_t maxWaitingBytesPerPeer = 64 * protocol::kMaxPacketBytes;   // received, not yet handled
    int maxMessagesPerSecond = 600;    // per peer; a peer may burst one second's worth
    int floodDropsToKick = 600;        // messages dropped for the rate before the peer is disconnected
    int malformedToKick = 20;          // malformed packets before the peer is disconnected
    int maxLogLinesPerPeer = 10;       // refusal lines logged per peer; the counters go on
    int peerTimeoutMs = 10000;         // a peer that stops answering is dropped after this
    double statusIntervalSeconds = 10; // the status line's interval; 0: none
};

}  // namespace vh::server
