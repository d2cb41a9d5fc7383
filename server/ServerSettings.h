#pragma once
// The room service's limits and intervals; the defaults are safe for a public server.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/LogSink.h"
#include "protocol/Protocol.h"

namespace vh::server {

struct ServerSettings {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = protocol::kDefaultPort;  // 0: any free port
    int maxPlayers = 1000;             // players in rooms at once; later joins are refused as ServerFull
    int spareSlots = 64;               // connections beyond the players: handshakes, lobbies
    int maxPeersPerAddress = 16;       // connections from one address (players behind one NAT)
    double helloTimeoutSeconds = 5;    // a connection that has not said Hello by then is dropped
    int maxRooms = 1000;
    int maxPlayersPerRoom = 16;        // the largest maximum a room may be created with
    int maxCacheEntries = 2000;        // kept spawns and calls per room
    size_t maxCacheBytes = 128 * 1024; // the same, in bytes: what one join may replay
    int maxPacketBytes = static_cast<int>(protocol::kMaxPacketBytes);  // larger packets are malformed
    size_t maxWaitingBytesPerPeer = 64 * protocol::kMaxPacketBytes;   // received, not yet handled
    size_t maxQueuedBytesPerPeer = 512 * 1024;  // sent to a peer, not yet acknowledged by it
    double queueGraceSeconds = 2;      // a peer over its queue bound this long is disconnected
    int maxMessagesPerSecond = 600;    // per peer
    int maxBytesPerSecond = 256 * 1024;  // per peer
    double burstSeconds = 5;           // a peer may send this many seconds' worth at once (a stall's backlog)
    int floodDropsToKick = 600;        // stream packets dropped for the rate before the peer is disconnected
    int malformedToKick = 20;          // malformed packets before the peer is disconnected
    double overloadBusyShare = 0.8;    // share of the time the server works above which it refuses joins
    int logBurst = 10;                 // lines of one kind logged at once, then one per interval
    double logIntervalSeconds = 10;
    int peerTimeoutMs = 10000;         // a peer that stops answering is dropped after this
    double statusIntervalSeconds = 10; // the status line's interval; 0: none
    // Service passes start at most this often: a pass takes in more at once, so each peer's
    // acknowledgements and messages share datagrams more often and the transport's work per
    // message falls, at the cost of up to this much waiting for a message (a millisecond of the
    // relay's 5 ms budget for its 99th percentile). 0: a pass as soon as anything arrives.
    double sendTickSeconds = 0.001;
    // A datagram of nothing but acknowledgements waits up to this long for a datagram to the same
    // peer to ride in (in a room, the relay of the next member's frame) before it leaves alone.
    // Under a frame of a client that reads at 60 Hz, with room for the send tick: on a short path
    // the acknowledgement still arrives before the client next reads, and its round trip reads
    // the same. 0: it leaves at the end of its pass.
    double acknowledgementHoldSeconds = 0.012;
    LogSink log = StderrSink("[server] ");  // where the server's log lines go

    // Transport slots: every player, and the spare ones (the transport allows up to 4095).
    int Slots() const { return std::clamp(maxPlayers + spareSlots, 1, 4095); }
    // The same limits for a server only this machine reaches: every peer comes from one address.
    ServerSettings ForLoopback() const {
        ServerSettings local = *this;
        local.bindAddress = "127.0.0.1";
        local.maxPeersPerAddress = Slots();
        return local;
    }
};

}  // namespace vh::server
