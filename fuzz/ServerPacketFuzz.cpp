// The room server's handling of whole packets from connected peers: two peers, which the input
// may first bring into one room, then send what the input says, on either channel, with the
// clock running. Nothing may crash or break a sanitizer's rule; every disconnection the server
// asks for is carried out as the transport would, after the packet.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/Packets.h"
#include "protocol/Messages.h"
#include "protocol/Protocol.h"
#include "server/RoomServer.h"

namespace {

using namespace vh;
using namespace vh::protocol;

class Transport : public server::Outbox {
public:
    void Send(std::span<const server::PeerId>, uint8_t, std::span<const uint8_t>) override {}
    void Disconnect(server::PeerId peer, DisconnectCause) override { leaving.push_back(peer); }
    std::vector<server::PeerId> leaving;
};

template <class M>
void Say(server::RoomServer& room, server::PeerId peer, const M& message, double now) {
    std::vector<uint8_t> bytes;
    if (Encode(message, bytes)) room.Received(peer, kReliableChannel, bytes, now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    server::ServerSettings settings;
    settings.maxCacheEntries = 64;
    // Each input starts a new server, so its log's rate limit never holds a line back: the lines
    // would flood the run's output.
    settings.log = [](LogLevel, std::string_view) {};
    Transport transport;
    server::RoomServer room(settings, transport);
    double now = 0;
    room.Connected(1, kProtocolVersion, now);
    room.Connected(2, data[0] & 0x80 ? kProtocolVersion : kProtocolVersion + 1, now);

    // Bit 0 of the first byte: both peers say hello and meet in a room first.
    if (data[0] & 1) {
        Say(room, 1, Hello{"1.6"}, now);
        CreateRoom create;
        create.maxPlayers = 4;
        create.properties = {{"Mode", Value{std::string("A")}}};
        create.lobbyKeys = {"Mode"};
        Say(room, 1, create, now);
        Say(room, 2, Hello{"1.6"}, now);
        Say(room, 2, JoinRandomRoom{}, now);
    }

    vh::fuzz::PacketReader reader({data + 1, size - 1});
    vh::fuzz::Packet packet;
    while (reader.Next(packet)) {
        server::PeerId peer = packet.header & 2 ? 2 : 1;
        now += (packet.header >> 2) * 0.05;
        room.Received(peer, packet.header & 1, packet.bytes, now);
        room.Tick(now);
        for (server::PeerId gone : transport.leaving) room.Disconnected(gone);
        transport.leaving.clear();
    }
    room.Disconnected(1);
    room.Disconnected(2);
    return 0;
}
