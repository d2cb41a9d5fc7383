#pragma once
// The server's test bed: the room server and recorded clients of NetTestBed, plus raw
// transport peers, which bypass the client's own checks to show the server's.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tests/engine/net/NetTestBed.h"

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
    // Its connection to the server, for tests of the transport's state.
    const _ENetPeer& Connection() const { return *peer; }

    bool paused = false;  // a peer that stops reading (and so acknowledging) or has vanished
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

class Loopback : public NetTestBed {
public:
    explicit Loopback(server::ServerSettings settings = server::ServerSettings{}.ForLoopback());

    RawPeer& AddRawPeer(uint32_t connectData = protocol::kProtocolVersion);
    // A raw peer that completed the handshake and joined a random room by `key`.
    RawPeer& RawInRoom(const std::string& key, int maxPlayers);

private:
    std::vector<std::unique_ptr<RawPeer>> rawPeers;
};

}  // namespace vh::test
