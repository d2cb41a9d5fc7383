#pragma once
// Every message of the room service. A message is its type byte followed by its fields; one
// Serialize function per message (in Messages.cpp) both writes and reads it with every bound
// checked. Spawn, Destroy, Rpc and StateStream travel from a client to the server and, after the
// server's checks, unchanged to the other clients of the room.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/MatchmakingMode.h"
#include "protocol/RoomError.h"
#include "protocol/Value.h"

namespace vh::protocol {

enum class MessageType : uint8_t {
    Hello = 1,
    Welcome,
    JoinLobby,
    LobbyJoined,
    JoinRandomRoom,
    CreateRoom,
    RequestFailed,
    JoinedRoom,
    PlayerChange,
    RoomOpen,
    Spawn,
    Destroy,
    Rpc,
    StateStream,
};
constexpr uint8_t kMessageTypeEnd = 15;

std::string_view ToString(MessageType type);
// The type byte of a packet, if it names a message.
std::optional<MessageType> PeekType(std::span<const uint8_t> bytes);

// Client → server, first message: the game version; clients of different versions never meet.
struct Hello {
    static constexpr MessageType kType = MessageType::Hello;
    bool operator==(const Hello&) const = default;
    std::string gameVersion;  // 1 to kMaxVersionLength bytes
};

// Server → client: the handshake is complete.
struct Welcome {
    static constexpr MessageType kType = MessageType::Welcome;
    bool operator==(const Welcome&) const = default;
};

struct JoinLobby {
    static constexpr MessageType kType = MessageType::JoinLobby;
    bool operator==(const JoinLobby&) const = default;
};

struct LobbyJoined {
    static constexpr MessageType kType = MessageType::LobbyJoined;
    bool operator==(const LobbyJoined&) const = default;
};

// Join an open, not full room whose matchmaking properties hold every expected entry.
struct JoinRandomRoom {
    static constexpr MessageType kType = MessageType::JoinRandomRoom;
    bool operator==(const JoinRandomRoom&) const = default;
    Properties expected;
    uint8_t maxPlayers = 0;  // 0: any size
    MatchmakingMode mode = MatchmakingMode::Fill;
};

// Create a room with a server-chosen name; the creator is its first actor and master client.
struct CreateRoom {
    static constexpr MessageType kType = MessageType::CreateRoom;
    bool operator==(const CreateRoom&) const = default;
    uint8_t maxPlayers = 2;               // at least 1
    Properties properties;
    std::vector<std::string> lobbyKeys;   // the properties random joins may filter on
};

// Server → client: a JoinRandomRoom or CreateRoom request failed.
struct RequestFailed {
    static constexpr MessageType kType = MessageType::RequestFailed;
    bool operator==(const RequestFailed&) const = default;
    MessageType request = MessageType::JoinRandomRoom;
    RoomError error = RoomError::NoMatchingRoom;
};

// Server → client: this client is in a room. The room's event cache follows.
struct JoinedRoom {
    static constexpr MessageType kType = MessageType::JoinedRoom;
    bool operator==(const JoinedRoom&) const = default;
    std::string roomName;
    int32_t actor = 0;          // this client's actor number
    int32_t master = 0;         // the master client's actor number
    uint8_t maxPlayers = 0;
    bool open = true;
    Properties properties;
    std::vector<int32_t> players;  // every actor in the room, this one included, ascending
};

// Server → client: a player entered or left the room, or the master client changed.
struct PlayerChange {
    static constexpr MessageType kType = MessageType::PlayerChange;
    bool operator==(const PlayerChange&) const = default;
    enum class Kind : uint8_t { Entered, Left, MasterSwitched };
    Kind kind = Kind::Entered;
    int32_t actor = 0;
};

// Client → server: the master opens or closes the room; server → clients: the new flag.
struct RoomOpen {
    static constexpr MessageType kType = MessageType::RoomOpen;
    bool operator==(const RoomOpen&) const = default;
    bool open = true;
};

// A networked object created from a registered template on every client. Its views take the
// ids [id, id + viewCount).
struct Spawn {
    static constexpr MessageType kType = MessageType::Spawn;
    bool operator==(const Spawn&) const = default;
    int32_t owner = 0;  // the owning actor, or kRoomOwner for a room object
    int32_t id = 0;
    uint8_t viewCount = 1;
    std::string templateName;
    WireVector3 position;
    WireQuaternion rotation;
};

// A networked object (or scene object) removed on every client.
struct Destroy {
    static constexpr MessageType kType = MessageType::Destroy;
    bool operator==(const Destroy&) const = default;
    int32_t id = 0;
};

// A named remote call addressed to one networked view, with typed arguments in order.
struct Rpc {
    static constexpr MessageType kType = MessageType::Rpc;
    bool operator==(const Rpc&) const = default;
    int32_t targetId = 0;
    std::string name;
    bool kept = false;  // the room keeps it for later joiners
    std::vector<Value> args;
};

// One view's state, written by its writer and read by every other client.
struct StateStream {
    static constexpr MessageType kType = MessageType::StateStream;
    bool operator==(const StateStream&) const = default;
    int32_t id = 0;
    std::vector<Value> values;
};

// Encodes `message` into `out` (replacing its contents). False when a field is out of bounds
// or the packet would exceed kMaxPacketBytes; `out` is then unspecified.
template <class M>
bool Encode(const M& message, std::vector<uint8_t>& out);
// Decodes a whole packet; false unless the type byte, every field and the length fit.
template <class M>
bool Decode(std::span<const uint8_t> bytes, M& message);

}  // namespace vh::protocol
