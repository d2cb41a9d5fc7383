#pragma once
// Test harness: a real room server on an ephemeral loopback port, pumped on the test's thread
// together with NetClients and raw transport peers (which bypass the client's own checks to
// show the server's). Loops wait for conditions with an iteration bound, never for a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/net/NetClient.h"
#include "server/ServerHost.h"
#include "server/protocol/Messages.h"

struct _ENetHost;
struct _ENetPeer;

namespace vh::test {

// A transport peer that sends whatever bytes a test gives it.
class RawPeer {
public:
    RawPeer(uint16_t port, uint32_t connectData);
    ~RawPeer();

    void Send(std::span<const uint8_t> bytes, uint8_t channel = protocol::kReliableChannel);
    template <class M>
    void SendMessage(const M& message, uint8_t channel = protocol::kReliableChannel) {
        std::vector<uint8_t> bytes;
        protocol::Encode(message, bytes);
        Send(bytes, channel);
    }
    void Service();

    bool connected = false;
    bool disconnected = false;
    uint32_t disconnectData = 0;
    std::vector<std::vector<uint8_t>> received;  // every packet, in order
    // The received packets of one message type, decoded.
    template <class M>
    std::vector<M> Received() const {
        std::vector<M> out;
        for (auto& bytes : received) {
            M message;
            if (protocol::Decode(bytes, message)) out.push_back(message);
        }
        return out;
    }

private:
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
};

// Every callback of a NetClient as a line of text, in order: "joined Room1", "entered 2",
// "left 2", "master 2", "spawn 200000 Gun", "destroy 200000", "rpc 200000 Name 1 2.5 true s",
// "stream 200000 1 2", "joinFailed NoMatchingRoom", "createFailed ...", "failed Cause",
// "disconnected Cause", "connected", "lobby".
std::string Describe(const protocol::Value& value);

class Loopback {
public:
    explicit Loopback(server::ServerSettings settings = {});

    uint16_t Port() const { return server.Port(); }
    server::ServerHost& Server() { return server; }

    struct Client {
        NetClient net;
        std::vector<std::string> events;
        // The events that start with `prefix`.
        std::vector<std::string> Events(std::string_view prefix) const;
    };
    // A client of this server with the callbacks recorded; not connected yet.
    Client& AddClient(NetSettings settings = {});
    // A client connected with `version` (and out of the lobby, in no room).
    Client& Connected(std::string version = "1.6");
    // A connected client that created a room with `key` = `key` (also its matchmaking key).
    Client& Creator(const std::string& key, int maxPlayers, std::string version = "1.6");
    // A connected client that tried a random join for `key`; it may have failed.
    Client& Joiner(const std::string& key, int maxPlayers, protocol::MatchmakingMode mode = protocol::MatchmakingMode::Fill,
                   std::string version = "1.6");
    RawPeer& AddRawPeer(uint32_t connectData = protocol::kProtocolVersion);
    // A raw peer that completed the handshake and joined a random room by `key`.
    RawPeer& RawInRoom(const std::string& key, int maxPlayers);

    // Something else to run in every round of pumping (an App's frame).
    void AlsoPump(std::function<void()> step) { extraPumps.push_back(std::move(step)); }

    // Pumps the server, the clients and the raw peers until `done` holds; false when it never did.
    bool PumpUntil(const std::function<bool()>& done, int maxIterations = 20000);
    // Pumps a few rounds more, for traffic that should not arrive.
    void Settle(int iterations = 100);

private:
    void PumpOnce();

    server::ServerHost server;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::unique_ptr<RawPeer>> rawPeers;
    std::vector<std::function<void()>> extraPumps;
};

// A room property list with one string entry.
protocol::Properties Key(const std::string& key);

}  // namespace vh::test
