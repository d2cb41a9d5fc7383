#pragma once
// Why the server refused a well-formed message from a peer in a room; the message is dropped,
// counted and logged.
#include <cstdint>
#include <string_view>

namespace vh::server {

enum class Refusal : uint8_t {
    None,
    NotInRoom,
    NotMaster,      // only the master client may do this
    NotOwner,       // the object belongs to another client
    UnknownObject,  // no live object has this id
    IdOutOfRange,   // the ids lie outside the sender's range
    IdInUse,
    CacheFull,      // the room keeps as many spawns and calls as it may
};

std::string_view ToString(Refusal refusal);

}  // namespace vh::server
