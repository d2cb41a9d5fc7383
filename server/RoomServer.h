#pragma once
// The room service's logic without sockets: it is told of connections, packets and
// disconnections with the time, checks each packet, keeps the lobbies and rooms, and sends
// through an Outbox. The ServerHost feeds it from the transport; tests may feed it directly.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/DisconnectCause.h"
#include "protocol/LogThrottle.h"
#include "protocol/Messages.h"
#include "server/Lobby.h"
#include "server/ServerSettings.h"

namespace vh::server {

// Where the RoomServer's packets go.
class Outbox {
public:
    virtual ~Outbox() = default;
    // The same packet to every peer in `peers`.
    virtual void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) = 0;
    // Ends the connection after what was queued for it.
    virtual void Disconnect(PeerId peer, protocol::DisconnectCause cause) = 0;
};

// Totals since the start.
struct ServerStats {
    uint64_t packetsIn = 0, bytesIn = 0;
    uint64_t packetsOut = 0, bytesOut = 0;  // one per receiving peer
    uint64_t malformed = 0;                 // packets that failed to decode or came out of order
    uint64_t refused = 0;                   // well-formed messages the checks refused
    uint64_t rateDropped = 0;               // stream packets beyond a peer's rate
    uint64_t kicked = 0;                    // peers disconnected for garbage, flooding, slowness or silence
    uint64_t joinsRefused = 0;              // joins and creations refused because the server is full or loaded
};

class RoomServer {
public:
    RoomServer(const ServerSettings& settings, Outbox& outbox);
    ~RoomServer();

    // A transport connection was made with `connectData` (the client's protocol version).
    void Connected(PeerId peer, uint32_t connectData, double now);
    void Received(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, double now);
    // The connection ended; the peer leaves its room. Unknown peers are ignored.
    void Disconnected(PeerId peer);
    // Drops the connections that did not say Hello in time. Called regularly with the time.
    void Tick(double now);
    // Disconnects a peer the transport found at fault (too slow to take its traffic, silent).
    void Kick(PeerId peer, protocol::DisconnectCause cause, std::string_view why);
    // While overloaded, joins and creations are refused (ServerFull) so that the rooms already
    // running keep their pace.
    void SetOverloaded(bool value) { overloaded = value; }
    bool Overloaded() const { return overloaded; }
    // Writes a line about a peer's fault to standard error, rate-limited by `kind` across all peers.
    void Log(std::string_view kind, const std::string& line);
    // Lines held back by the log's rate limit.
    uint64_t LogLinesHeldBack() const { return logThrottle.HeldBack(); }

    const ServerStats& Stats() const { return stats; }
    size_t PeerCount() const { return peers.size(); }
    size_t RoomCount() const { return roomCount; }
    size_t PlayerCount() const { return playerCount; }
    // The room of this name, or nullptr (for tests and tools).
    const Room* FindRoom(std::string_view name) const;

private:
    struct Peer {
        bool welcomed = false;  // the Hello was accepted
        std::string version;
        Room* room = nullptr;
        int32_t actor = 0;
        double connectedAt = 0;
        double tokens = 0;      // messages it may still send now
        double byteTokens = 0;  // bytes it may still send now
        double refilledAt = 0;
        int malformed = 0;
        int rateDrops = 0;
        // The random join that just found no room, until the peer's next room request.
        std::optional<protocol::JoinRandomRoom> failedJoin;
    };

    void Handle(PeerId id, Peer& peer, uint8_t channel, std::span<const uint8_t> bytes);
    void HandleInRoom(PeerId id, Peer& peer, protocol::MessageType type, uint8_t channel, std::span<const uint8_t> bytes);
    void JoinRandom(PeerId id, Peer& peer, std::span<const uint8_t> bytes);
    void Create(PeerId id, Peer& peer, std::span<const uint8_t> bytes);
    void Join(PeerId id, Peer& peer, Room& room);
    void Leave(Peer& peer);
    void Fail(PeerId id, protocol::MessageType request, protocol::RoomError error);
    void Malformed(PeerId id, Peer& peer, std::span<const uint8_t> bytes, const char* why);
    void Refuse(Peer& peer, protocol::MessageType type, Refusal refusal);
    bool WithinRate(PeerId id, Peer& peer, uint8_t channel, size_t bytes, double now);
    bool MayJoin(PeerId id, protocol::MessageType request);
    // Sends to every player of the peer's room but the peer itself.
    void RelayToOthers(const Peer& peer, uint8_t channel, std::span<const uint8_t> bytes);
    void SendTo(std::span<const PeerId> ids, uint8_t channel, std::span<const uint8_t> bytes);
    template <class M>
    void SendMessage(PeerId id, const M& message);

    ServerSettings settings;
    Outbox& outbox;
    std::unordered_map<PeerId, Peer> peers;
    std::deque<std::pair<PeerId, double>> awaitingHello;  // by connection time
    std::map<std::string, Lobby, std::less<>> lobbies;  // by game version
    std::unordered_map<const Room*, Lobby*> lobbyOfRoom;
    std::mt19937 random{std::random_device{}()};
    uint64_t roomsCreated = 0;
    size_t roomCount = 0, playerCount = 0;
    ServerStats stats;
    bool overloaded = false;
    double now = 0;  // the time of the last call
    protocol::LogThrottle logThrottle;
    std::vector<PeerId> scratchPeers;
    std::vector<uint8_t> scratchBytes;
    protocol::Rpc scratchRpc;
    protocol::StateStream scratchStream;
};

}  // namespace vh::server
