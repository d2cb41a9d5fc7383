/*
 * Drives bare ENet clients beside the recorded clients of the test bed, so a test can put chosen
 * bytes on the wire. Constructing a raw peer only starts its connection: the bed's pump services
 * every peer, which sets the flags and fills the packet list that tests then wait on.
 */
#include "tests/server/Loopback.h"

#include <stdexcept>

#include <enet/enet.h>

#include "protocol/Transport.h"

namespace vh::test {

using namespace protocol;

RawPeer::RawPeer(uint16_t port, uint32_t connectData) {
    InitializeTransport();
    host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, kChannelCount, connectData);
}

RawPeer::~RawPeer() {
    // Once a disconnect event has come the connection is already over; otherwise the server is
    // told at once, since no later service call would send it.
    if (!disconnected) enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
}

void RawPeer::Send(std::span<const uint8_t> bytes, uint8_t channel) {
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(), flags));
}

void RawPeer::Service() {
    // An unserviced host neither reads nor acknowledges, so to the server the peer looks stalled.
    if (paused) return;
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected = true;
            disconnectData = event.data;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
}

Loopback::Loopback(server::ServerSettings settings) : NetTestBed(std::move(settings)) {
    // The list is walked anew each round, so peers added later are pumped too.
    AlsoPump([this] {
        for (auto& r : rawPeers) r->Service();
    });
}

RawPeer& Loopback::AddRawPeer(uint32_t connectData) {
    // Held by pointer, so references handed out earlier survive growth of the list.
    return *rawPeers.emplace_back(std::make_unique<RawPeer>(Port(), connectData));
}

RawPeer& Loopback::RawInRoom(const std::string& key, int maxPlayers) {
    RawPeer& raw = AddRawPeer();
    PumpUntil([&] { return raw.connected; });
    raw.SendMessage(Hello{"1.6"});
    raw.SendMessage(JoinRandomRoom{Key(key), static_cast<uint8_t>(maxPlayers), MatchmakingMode::Fill});
    if (!PumpUntil([&] { return !raw.Received<JoinedRoom>().empty(); }))
        throw std::runtime_error("a raw peer did not join");
    return raw;
}

}  // namespace vh::test
