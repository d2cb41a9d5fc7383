#pragma once
// A fuzz input read as a run of packets: each one a header byte (its sender and channel), a
// length byte, then that many bytes (fewer at the end of the input).
#include <cstddef>
#include <cstdint>
#include <span>

namespace vh::fuzz {

struct Packet {
    uint8_t header = 0;  // bit 0: the channel; the rest tells the sender where there are several
    std::span<const uint8_t> bytes;
};

class PacketReader {
public:
    explicit PacketReader(std::span<const uint8_t> input) : rest(input) {}
    // The next packet; false at the end of the input.
    bool Next(Packet& packet) {
        if (rest.size() < 2) return false;
        packet.header = rest[0];
        size_t length = std::min<size_t>(rest[1], rest.size() - 2);
        packet.bytes = rest.subspan(2, length);
        rest = rest.subspan(2 + length);
        return true;
    }

private:
    std::span<const uint8_t> rest;
};

}  // namespace vh::fuzz
