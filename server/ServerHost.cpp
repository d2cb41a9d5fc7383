#include "server/ServerHost.h"

#include <chrono>
#include <thread>

#include <enet/enet.h>
#include <fmt/core.h>

#include "protocol/Transport.h"

namespace vh::server {

using namespace protocol;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ServerHost::ServerHost(const ServerSettings& settings) : settings(settings), logic(this->settings, *this) {}

ServerHost::~ServerHost() {
    if (host) enet_host_destroy(host);
}

bool ServerHost::Start() {
    InitializeTransport();
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        fmt::print(stderr, "[server] bad bind address {}\n", settings.bindAddress);
        return false;
    }
    address.port = settings.port;
    host = enet_host_create(&address, static_cast<size_t>(settings.maxPeers), kChannelCount, 0, 0);
    if (!host) {
        fmt::print(stderr, "[server] cannot bind {}:{}\n", settings.bindAddress, settings.port);
        return false;
    }
    ApplyProtocolLimits(host, settings.maxWaitingBytesPerPeer);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    return true;
}

void ServerHost::Poll(int timeoutMs, double now) {
    ENetEvent event;
    int result = enet_host_service(host, &event, static_cast<enet_uint32>(timeoutMs));
    while (result > 0) {
        auto id = static_cast<PeerId>(event.peer - host->peers);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                enet_peer_timeout(event.peer, 0, settings.peerTimeoutMs / 2, settings.peerTimeoutMs);
                logic.Connected(id, event.data, now);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                logic.Received(id, event.channelID, {event.packet->data, event.packet->dataLength}, now);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                logic.Disconnected(id);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        result = enet_host_check_events(host, &event);
    }
    enet_host_flush(host);
}

void ServerHost::Run(const std::atomic<bool>& stop) {
    lastStatusAt = SteadySeconds();
    while (!stop.load()) {
        double now = SteadySeconds();
        Poll(5, now);
        if (settings.statusIntervalSeconds > 0 && now - lastStatusAt >= settings.statusIntervalSeconds)
            fmt::print("{}\n", StatusLine(now));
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
        "malformed {} refused {} over-rate {} kicked {}",
        logic.RoomCount(), logic.PlayerCount(), logic.PeerCount(), (s.packetsIn - lastStats.packetsIn) / seconds,
        (s.bytesIn - lastStats.bytesIn) / seconds / 1024, (s.packetsOut - lastStats.packetsOut) / seconds,
        (s.bytesOut - lastStats.bytesOut) / seconds / 1024, s.malformed, s.refused, s.rateDropped, s.kicked);
    lastStats = s;
    lastStatusAt = now;
    return line;
}

void ServerHost::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    for (PeerId id : peers) enet_peer_send(&host->peers[id], channel, packet);
    // Sending took references; a packet no peer accepted is ours to free.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void ServerHost::Disconnect(PeerId id, DisconnectCause cause) {
    enet_peer_disconnect_later(&host->peers[id], static_cast<uint32_t>(cause));
}

}  // namespace vh::server
