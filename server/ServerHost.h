#pragma once
// The room service on the ENet transport: binds a UDP port, turns transport events into calls
// of the RoomServer and its sends into packets, prints the status line and shuts down cleanly.
// Single-threaded: every call comes from the thread that runs it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "protocol/Transport.h"
#include "server/RoomServer.h"
#include "server/ServerSettings.h"

struct _ENetHost;
struct _ENetPacket;

namespace vh::server {

class ServerHost final : public Outbox {
public:
    explicit ServerHost(const ServerSettings& settings);
    ~ServerHost() override;
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    // Binds the address and port of the settings; false (with a log line) when that fails,
    // for instance because the port is taken.
    bool Start();
    // The bound port (the chosen one when the settings ask for port 0).
    uint16_t Port() const { return port; }
    // Waits up to `timeoutMs` for traffic (starting no sooner than the send tick after the last
    // pass began), handles every event that came in and sends what the logic queued, all in one
    // send batch; then, at most every 100 ms, drops the peers that fell silent, never finished
    // their handshake or stayed over their queue bound, and judges the load. `now` is the time
    // in seconds.
    void Poll(int timeoutMs, double now);
    // Polls until `stop` is set, printing the status line at the settings' interval, then shuts down.
    void Run(const std::atomic<bool>& stop);
    // Tells every client the server is stopping and waits briefly for them to hear it.
    void Shutdown();

    RoomServer& Logic() { return logic; }
    // "rooms R, players P, peers N | in ... msg/s | out ... msg/s | malformed ... refused ..."
    // over the time since the last call.
    // Bytes queued for a peer and not yet acknowledged by it (for tests and tools).
    size_t QueuedBytes(PeerId peer) const;
    // Datagrams and bytes the transport sent and received since the start, headers and
    // acknowledgements included; readable from any thread.
    struct TransportTotals {
        std::atomic<uint64_t> datagramsSent{0}, datagramsReceived{0}, bytesSent{0}, bytesReceived{0};
        std::atomic<uint64_t> sendCalls{0};     // system calls that sent the datagrams of Poll
        std::atomic<uint64_t> receiveCalls{0};  // system calls that read its datagrams
    };
    const TransportTotals& Transport() const { return transport; }
    std::string StatusLine(double now);

    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(PeerId peer, protocol::DisconnectCause cause) override;

private:
    // The peers' upkeep of Poll, and the share of the time the server spent working.
    void Sweep(double now);
    void JudgeLoad(double now, double cpuSeconds);

    ServerSettings settings;
    RoomServer logic;
    _ENetHost* host = nullptr;
    _ENetPacket* receiving = nullptr;  // the packet the logic is handling
    uint16_t port = 0;
    TransportTotals transport;
    protocol::BatchTotals batchTotals;  // of the running Poll
    protocol::ReceiveQueue readAhead;   // datagrams read from the host's socket, not yet handled
    protocol::HeldAcknowledgements keptAcknowledgements;  // waiting for a datagram to ride in
    ServerStats lastStats;
    double lastStatusAt = 0;
    double nextSweepAt = 0;
    double lastPassAt = 0;  // on the steady clock, for the send tick
    std::vector<double> overQueueSince;  // by peer; negative: within its bound
    std::vector<double> pendingSince;    // by peer: when its unfinished handshake was first seen
    double loadWindowStart = -1, loadCpuSeconds = 0;
};

// Seconds on the steady clock, for the loops that run a server or a client in real time.
double SteadySeconds();

}  // namespace vh::server
