// The client's handling of whole packets from its server: a client in any connection state (the
// first byte chooses it) takes what the input says, on either channel. Nothing may crash or
// break a sanitizer's rule; what does not fit the state is dropped and counted.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/net/NetClient.h"
#include "fuzz/Packets.h"

namespace vh {

// Reaches into the client as the transport does when a packet arrives.
class NetClientProbe {
public:
    static void SetState(NetClient& client, ConnectionState state) { client.state = state; }
    static void Receive(NetClient& client, uint8_t channel, std::span<const uint8_t> bytes) {
        client.Handle(channel, bytes);
    }
};

}  // namespace vh

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    vh::NetClient client;
    client.onLog = [](std::string_view) {};
    constexpr int kStates = static_cast<int>(vh::ConnectionState::Disconnecting) + 1;
    vh::NetClientProbe::SetState(client, static_cast<vh::ConnectionState>(data[0] % kStates));
    vh::fuzz::PacketReader reader({data + 1, size - 1});
    vh::fuzz::Packet packet;
    while (reader.Next(packet)) vh::NetClientProbe::Receive(client, packet.header & 1, packet.bytes);
    return 0;
}
