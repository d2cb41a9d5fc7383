#pragma once
// Test harness: a real room server on an ephemeral loopback port, pumped on the test's thread
// together with NetClients whose callbacks are recorded. Loops wait for conditions with an
// iteration bound, never for a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/NetClient.h"
#include "protocol/Messages.h"
#include "server/ServerHost.h"

namespace vh::test {

// Every callback of a NetClient as a line of text, in order: "joined Room1", "entered 2",
// "left 2", "master 2", "spawn 200000 Gun", "destroy 200000", "rpc 200000 Name 1 2.5 true s",
// "stream 200000 1 2", "joinFailed NoMatchingRoom", "createFailed ...", "failed Cause",
// "disconnected Cause", "connected", "lobby".
std::string Describe(const protocol::Value& value);

class NetTestBed {
public:
    // Every client comes from this machine: one address holds as many connections as there are slots.
    explicit NetTestBed(server::ServerSettings settings = server::ServerSettings{}.ForLoopback());

    uint16_t Port() const { return server.Port(); }
    server::ServerHost& Server() { return server; }

    struct Client {
        NetClient net;
        std::vector<std::string> events;
        bool paused = false;  // a client that stopped answering: the pump no longer services it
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
    std::vector<std::function<void()>> extraPumps;
};

// A room property list with one string entry.
protocol::Properties Key(const std::string& key);

}  // namespace vh::test
