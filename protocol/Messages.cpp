/*
 * Turns messages into packets and back from a single field list per message. Encode writes the
 * type byte and runs the message's Serialize overload over a writing stream; Decode checks that
 * byte and runs the same overload over a reading stream. The order of calls in an overload is
 * therefore the wire layout, and both ends must agree on it. A field that fails its check stops
 * the chain, and false travels up to the caller.
 */
#include "protocol/Messages.h"

#include "protocol/Protocol.h"
#include "protocol/WireStream.h"

namespace vh::protocol {

namespace {

// The last argument is the shortest length accepted, so an empty name fails in both directions.
bool Name(WireStream& s, std::string& name, size_t maxLength) { return s.String(name, maxLength, 1); }

// Actor numbers start at 1; a caller passes a lower minimum where kRoomOwner is also valid, as
// Spawn does.
bool Actor(WireStream& s, int32_t& actor, int32_t min = 1) { return s.I32(actor, min, kMaxActorNumber); }

bool ObjectId(WireStream& s, int32_t& id) { return s.I32(id, 1, INT32_MAX); }

bool Serialize(WireStream& s, Hello& m) { return Name(s, m.gameVersion, kMaxVersionLength); }
bool Serialize(WireStream&, Welcome&) { return true; }
bool Serialize(WireStream&, JoinLobby&) { return true; }
bool Serialize(WireStream&, LobbyJoined&) { return true; }

bool Serialize(WireStream& s, JoinRandomRoom& m) {
    return s.Props(m.expected) && s.U8(m.maxPlayers) && s.Enum(m.mode, kMatchmakingModeCount);
}

bool Serialize(WireStream& s, CreateRoom& m) {
    if (!s.U8(m.maxPlayers, 1) || !s.Props(m.properties)) return false;
    size_t count = m.lobbyKeys.size();
    // The count is bounded before the resize below, so a packet cannot make the reader allocate
    // more than kMaxProperties keys.
    if (!s.Count(count, kMaxProperties)) return false;
    if (s.Reading()) m.lobbyKeys.resize(count);
    for (std::string& key : m.lobbyKeys)
        if (!Name(s, key, kMaxPropertyKeyLength)) return false;
    return true;
}

bool Serialize(WireStream& s, RequestFailed& m) {
    if (!s.Enum(m.request, kMessageTypeEnd) || !s.Enum(m.error, kRoomErrorCount)) return false;
    // The enum check above admits any number below kMessageTypeEnd, so the request is narrowed
    // here to the two that can fail.
    return m.request == MessageType::JoinRandomRoom || m.request == MessageType::CreateRoom;
}

bool Serialize(WireStream& s, JoinedRoom& m) {
    if (!Name(s, m.roomName, kMaxNameLength) || !Actor(s, m.actor) || !Actor(s, m.master) ||
        !s.U8(m.maxPlayers, 1) || !s.Bool(m.open) || !s.Props(m.properties))
        return false;
    size_t count = m.players.size();
    if (!s.Count(count, kMaxRoomPlayers)) return false;
    // When reading, the list takes its size from the wire before the loop fills it; when writing,
    // it already has its size.
    if (s.Reading()) m.players.resize(count);
    for (int32_t& actor : m.players)
        if (!Actor(s, actor)) return false;
    return true;
}

// The 3 is the number of PlayerChange::Kind enumerators and has to grow with them.
bool Serialize(WireStream& s, PlayerChange& m) { return s.Enum(m.kind, 3) && Actor(s, m.actor); }
bool Serialize(WireStream& s, RoomOpen& m) { return s.Bool(m.open); }

bool Serialize(WireStream& s, Spawn& m) {
    return Actor(s, m.owner, kRoomOwner) && ObjectId(s, m.id) && s.U8(m.viewCount, 1, kMaxViewsPerObject) &&
           Name(s, m.templateName, kMaxNameLength) && s.Vector(m.position) && s.Rotation(m.rotation);
}

bool Serialize(WireStream& s, Destroy& m) { return ObjectId(s, m.id); }

bool Serialize(WireStream& s, Rpc& m) {
    return ObjectId(s, m.targetId) && Name(s, m.name, kMaxNameLength) && s.Bool(m.kept) &&
           s.Values(m.args, kMaxArguments);
}

bool Serialize(WireStream& s, StateStream& m) { return ObjectId(s, m.id) && s.Values(m.values, kMaxStreamValues); }

}  // namespace

std::string_view ToString(MessageType type) {
    switch (type) {
        case MessageType::Hello: return "Hello";
        case MessageType::Welcome: return "Welcome";
        case MessageType::JoinLobby: return "JoinLobby";
        case MessageType::LobbyJoined: return "LobbyJoined";
        case MessageType::JoinRandomRoom: return "JoinRandomRoom";
        case MessageType::CreateRoom: return "CreateRoom";
        case MessageType::RequestFailed: return "RequestFailed";
        case MessageType::JoinedRoom: return "JoinedRoom";
        case MessageType::PlayerChange: return "PlayerChange";
        case MessageType::RoomOpen: return "RoomOpen";
        case MessageType::Spawn: return "Spawn";
        case MessageType::Destroy: return "Destroy";
        case MessageType::Rpc: return "Rpc";
        case MessageType::StateStream: return "StateStream";
    }
    return "Unknown";
}

std::optional<MessageType> PeekType(std::span<const uint8_t> bytes) {
    // The empty test comes first because the others read bytes[0]. Type bytes 1 to 14 pass; 0 and
    // 15 upward name no message.
    if (bytes.empty() || bytes[0] == 0 || bytes[0] >= kMessageTypeEnd) return std::nullopt;
    return static_cast<MessageType>(bytes[0]);
}

template <class M>
bool Encode(const M& message, std::vector<uint8_t>& out) {
    out.clear();
    out.push_back(static_cast<uint8_t>(M::kType));
    WireStream stream(out);
    // A writing stream only reads the fields, so the message is not changed.
    return Serialize(stream, const_cast<M&>(message)) && out.size() <= kMaxPacketBytes;
}

template <class M>
bool Decode(std::span<const uint8_t> bytes, M& message) {
    // An empty packet has no type, which never equals kType, so it is refused here, before
    // subspan(1) would need a first byte.
    if (bytes.size() > kMaxPacketBytes || PeekType(bytes) != M::kType) return false;
    WireStream stream(bytes.subspan(1));
    // Bytes left over after the last field make the packet invalid. Fields are read straight into
    // `message`, so a failed decode can leave it partly filled.
    return Serialize(stream, message) && stream.Finished();
}

// The templates are defined in this source file, so other files can link only against the
// instantiations listed here; a new message needs its own line.
#define VH_MESSAGE(M)                                                 \
    template bool Encode<M>(const M&, std::vector<uint8_t>&);         \
    template bool Decode<M>(std::span<const uint8_t>, M&);
VH_MESSAGE(Hello)
VH_MESSAGE(Welcome)
VH_MESSAGE(JoinLobby)
VH_MESSAGE(LobbyJoined)
VH_MESSAGE(JoinRandomRoom)
VH_MESSAGE(CreateRoom)
VH_MESSAGE(RequestFailed)
VH_MESSAGE(JoinedRoom)
VH_MESSAGE(PlayerChange)
VH_MESSAGE(RoomOpen)
VH_MESSAGE(Spawn)
VH_MESSAGE(Destroy)
VH_MESSAGE(Rpc)
VH_MESSAGE(StateStream)
#undef VH_MESSAGE

}  // namespace vh::protocol
