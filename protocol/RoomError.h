#pragma once
// Why a join or create request failed; the server answers with it, the client also uses it for
// requests it refuses before sending.
#include <cstdint>
#include <string_view>

namespace vh::protocol {

enum class RoomError : uint8_t {
    NoMatchingRoom,     // no open, not full room matches the filter
    RoomLimitReached,   // the server holds as many rooms as it may
    InvalidRequest,     // a maximum player count or property outside the server's limits
    AlreadyInRoom,
    NotConnected,       // the client is not connected to a server (client side only)
    ServerFull,         // the server holds as many players as it may, or is too loaded to take more
};
constexpr uint8_t kRoomErrorCount = 6;

std::string_view ToString(RoomError error);

}  // namespace vh::protocol
