#include "server/ServerHost.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <enet/enet.h>
#include <enet/time.h>
#include <fmt/core.h>

#include "protocol/Transport.h"

namespace vh::server {

using namespace protocol;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// CPU seconds this thread has used: the server's work, without the time it waits for traffic.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr double kSweepInterval = 0.1;
constexpr double kLoadWindow = 1.0;

}  // namespace

ServerHost::ServerHost(const ServerSettings& settings)
    : settings(settings), logic(this->settings, *this), keptAcknowledgements(settings.acknowledgementHoldSeconds) {}

ServerHost::~ServerHost() {
    if (host) enet_host_destroy(host);
}

bool ServerHost::Start() {
    InitializeTransport();
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        settings.log(LogLevel::Error, fmt::format("bad bind address {}", settings.bindAddress));
        return false;
    }
    address.port = settings.port;
    host = enet_host_create(&address, static_cast<size_t>(settings.Slots()), kChannelCount, 0, 0);
    if (!host) {
        settings.log(LogLevel::Error, fmt::format("cannot bind {}:{}", settings.bindAddress, settings.port));
        return false;
    }
    ApplyProtocolLimits(host, settings.maxWaitingBytesPerPeer);
    host->duplicatePeers = static_cast<size_t>(std::max(1, settings.maxPeersPerAddress));
    overQueueSince.assign(host->peerCount, -1);
    pendingSince.assign(host->peerCount, -1);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    return true;
}

void ServerHost::Poll(int timeoutMs, double now) {
    // The wait stands outside the send batch: nothing but kept acknowledgements, whose first
    // deadline bounds it, may wait while the thread sleeps.
    HeldAcknowledgements* kept = settings.acknowledgementHoldSeconds > 0 ? &keptAcknowledgements : nullptr;
    WaitForPass(host, timeoutMs, settings.sendTickSeconds, lastPassAt, &readAhead, kept);
    double cpuAtStart = ThreadCpuSeconds();
    // What came in is handled before anything leaves; then each peer's acknowledgements and the
    // messages queued for it leave together, in as few datagrams and system calls as they fit.
    // Datagrams come in the same way, many to a system call.
    std::optional<SendBatch> batch(std::in_place, host, &batchTotals, kept);
    std::optional<ReceiveBatch> reads(std::in_place, host, readAhead);
    ENetEvent event;
    int result = enet_host_service(host, &event, 0);
    while (result > 0) {
        auto id = static_cast<PeerId>(event.peer - host->peers);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // The transport gives up on a peer after the settings' timeout, no sooner.
                auto timeout = static_cast<enet_uint32>(settings.peerTimeoutMs);
                enet_peer_timeout(event.peer, 0, timeout, timeout);
                // Neither end thins its unreliable messages when the round trip wavers: with
                // acknowledgements that wait for a ride, and clients that read once a frame, it
                // wavers by a frame without any congestion, and the streams would lose a few in a
                // hundred for nothing. The transport tells the client the same.
                enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                overQueueSince[id] = -1;
                logic.Connected(id, event.data, now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                // A relayed message leaves in the very packet it came in (see Send).
                receiving = event.packet;
                logic.Received(id, event.channelID, {event.packet->data, event.packet->dataLength}, now);
                receiving = nullptr;
                if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                logic.Disconnected(id);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        result = enet_host_check_events(host, &event);
    }
    reads.reset();
    enet_host_flush(host);
    batch.reset();
    // The transport's own counters are 32 bits: moved to ours after every poll. It counts the
    // datagrams it handed over, the batch those that rode inside others (an acknowledgement kept
    // from an earlier poll may ride in this one: the sum is right modulo 2^64, as it must be).
    transport.datagramsSent.fetch_add(host->totalSentPackets - batchTotals.merged, std::memory_order_relaxed);
    transport.sendCalls.fetch_add(batchTotals.calls, std::memory_order_relaxed);
    batchTotals = {};
    transport.receiveCalls.store(readAhead.Totals().calls, std::memory_order_relaxed);
    transport.datagramsReceived.fetch_add(host->totalReceivedPackets, std::memory_order_relaxed);
    transport.bytesSent.fetch_add(host->totalSentData, std::memory_order_relaxed);
    transport.bytesReceived.fetch_add(host->totalReceivedData, std::memory_order_relaxed);
    host->totalSentPackets = host->totalReceivedPackets = host->totalSentData = host->totalReceivedData = 0;
    if (now >= nextSweepAt) {
        nextSweepAt = now + kSweepInterval;
        logic.Tick(now);
        Sweep(now);
    }
    JudgeLoad(now, ThreadCpuSeconds() - cpuAtStart);
}

size_t ServerHost::QueuedBytes(PeerId id) const {
    const ENetPeer& peer = host->peers[id];
    size_t bytes = peer.reliableDataInTransit;
    for (const ENetListNode* node = peer.outgoingCommands.sentinel.next; node != &peer.outgoingCommands.sentinel;
         node = node->next) {
        auto* command = reinterpret_cast<const ENetOutgoingCommand*>(node);
        if (command->packet) bytes += command->fragmentLength;
    }
    return bytes;
}

void ServerHost::Sweep(double now) {
    auto silence = [&](const ENetPeer& peer) { return ENET_TIME_DIFFERENCE(host->serviceTime, peer.lastReceiveTime); };
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        auto id = static_cast<PeerId>(i);
        switch (peer.state) {
            case ENET_PEER_STATE_CONNECTED: pendingSince[id] = -1; break;
            case ENET_PEER_STATE_CONNECTING:
            case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
            case ENET_PEER_STATE_CONNECTION_PENDING:
            case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
                // A handshake under way (or a connect from a forged address that will never
                // finish): it holds a slot only until the Hello deadline.
                if (pendingSince[id] < 0) pendingSince[id] = now;
                if (now - pendingSince[id] >= settings.helloTimeoutSeconds) {
                    enet_peer_reset(&peer);
                    pendingSince[id] = -1;
                }
                continue;
            default: pendingSince[id] = -1; continue;
        }
        if (silence(peer) >= static_cast<enet_uint32>(settings.peerTimeoutMs)) {
            // Vanished: nobody to tell, so the slot is freed at once.
            enet_peer_reset(&peer);
            logic.Kick(id, DisconnectCause::ConnectionLost, "silent for the peer timeout");
            continue;
        }
        if (QueuedBytes(id) <= settings.maxQueuedBytesPerPeer) {
            overQueueSince[id] = -1;
        } else if (overQueueSince[id] < 0) {
            overQueueSince[id] = now;
        } else if (now - overQueueSince[id] >= settings.queueGraceSeconds) {
            logic.Kick(id, DisconnectCause::KickedSlow,
                       fmt::format("{} bytes queued for it for {:.1f} s", QueuedBytes(id), now - overQueueSince[id]));
        }
    }
}

void ServerHost::JudgeLoad(double now, double cpuSeconds) {
    if (loadWindowStart < 0) loadWindowStart = now;
    loadCpuSeconds += cpuSeconds;
    double elapsed = now - loadWindowStart;
    if (elapsed < kLoadWindow) return;
    bool overloaded = loadCpuSeconds / elapsed > settings.overloadBusyShare;
    if (overloaded != logic.Overloaded())
        logic.Log("load", fmt::format("{} new joins: the server worked {:.0f}% of the last {:.1f} s",
                                      overloaded ? "refusing" : "taking", 100 * loadCpuSeconds / elapsed, elapsed));
    logic.SetOverloaded(overloaded);
    loadWindowStart = now;
    loadCpuSeconds = 0;
}

void ServerHost::Run(const std::atomic<bool>& stop) {
    lastStatusAt = SteadySeconds();
    while (!stop.load()) {
        double now = SteadySeconds();
        Poll(5, now);
        if (settings.statusIntervalSeconds > 0 && now - lastStatusAt >= settings.statusIntervalSeconds) {
            fmt::print("{}\n", StatusLine(now));
            // Standard output into a pipe or a file is buffered: each status line leaves at once.
            std::fflush(stdout);
        }
    }
    Shutdown();
}

void ServerHost::Shutdown() {
    if (!host) return;
    size_t connected = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect(&peer, static_cast<uint32_t>(DisconnectCause::ServerShutdown));
            ++connected;
        }
    }
    // Up to a second for the clients to acknowledge.
    ENetEvent event;
    double deadline = SteadySeconds() + 1.0;
    while (connected > 0 && SteadySeconds() < deadline) {
        if (enet_host_service(host, &event, 10) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) --connected;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    enet_host_destroy(host);
    host = nullptr;
}

std::string ServerHost::StatusLine(double now) {
    const ServerStats& s = logic.Stats();
    double seconds = std::max(now - lastStatusAt, 1e-6);
    std::string line = fmt::format(
        "[server] rooms {}, players {}, peers {} | in {:.0f} msg/s {:.1f} KB/s | out {:.0f} msg/s {:.1f} KB/s | "
        "malformed {} refused {} over-rate {} kicked {} joins-refused {} log-held-back {}",
        logic.RoomCount(), logic.PlayerCount(), logic.PeerCount(), (s.packetsIn - lastStats.packetsIn) / seconds,
        (s.bytesIn - lastStats.bytesIn) / seconds / 1024, (s.packetsOut - lastStats.packetsOut) / seconds,
        (s.bytesOut - lastStats.bytesOut) / seconds / 1024, s.malformed, s.refused, s.rateDropped, s.kicked,
        s.joinsRefused, logic.LogLinesHeldBack());
    lastStats = s;
    lastStatusAt = now;
    return line;
}

void ServerHost::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    // The packet being handled, relayed unchanged and with the delivery its channel promises,
    // goes out as it is instead of as a copy.
    bool relayed = receiving && bytes.data() == receiving->data && bytes.size() == receiving->dataLength &&
                   (receiving->flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED)) == flags;
    ENetPacket* packet = relayed ? receiving : enet_packet_create(bytes.data(), bytes.size(), flags);
    for (PeerId id : peers) enet_peer_send(&host->peers[id], channel, packet);
    // Sending took references; a packet no peer accepted is ours to free (Poll frees a received one).
    if (!relayed && packet->referenceCount == 0) enet_packet_destroy(packet);
}

void ServerHost::Disconnect(PeerId id, DisconnectCause cause) {
    ENetPeer& peer = host->peers[id];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED) return;
    // A peer too slow for its traffic would never drain its queue: it is dropped with the
    // queue, and told why. Others hear what was queued for them first.
    if (cause == DisconnectCause::KickedSlow)
        enet_peer_disconnect(&peer, static_cast<uint32_t>(cause));
    else
        enet_peer_disconnect_later(&peer, static_cast<uint32_t>(cause));
}

}  // namespace vh::server
