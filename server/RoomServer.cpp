#include "server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "protocol/Messages.h"
#include "protocol/Protocol.h"

namespace vh::server {

using namespace protocol;

RoomServer::RoomServer(const ServerSettings& settings, Outbox& outbox) : settings(settings), outbox(outbox) {}

RoomServer::~RoomServer() = default;

void RoomServer::Connected(PeerId id, uint32_t connectData, double now) {
    if (connectData != kProtocolVersion) {
        fmt::print(stderr, "[server] peer {}: protocol {} refused (this server speaks {})\n", id, connectData,
                   kProtocolVersion);
        outbox.Disconnect(id, DisconnectCause::ProtocolMismatch);
        return;
    }
    Peer& peer = peers[id] = Peer{};
    peer.tokens = settings.maxMessagesPerSecond;
    peer.refilledAt = now;
}

void RoomServer::Disconnected(PeerId id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    Leave(it->second);
    peers.erase(it);
}

const Room* RoomServer::FindRoom(std::string_view name) const {
    for (auto& [room, lobby] : lobbyOfRoom)
        if (room->Name() == name) return room;
    return nullptr;
}

void RoomServer::Received(PeerId id, uint8_t channel, std::span<const uint8_t> bytes, double now) {
    auto it = peers.find(id);
    if (it == peers.end()) return;  // refused or kicked, its last packets still arriving
    Peer& peer = it->second;
    ++stats.packetsIn;
    stats.bytesIn += bytes.size();

    // A token bucket: the rate refills it, one second's worth is the burst.
    double rate = settings.maxMessagesPerSecond;
    peer.tokens = std::min(rate, peer.tokens + (now - peer.refilledAt) * rate);
    peer.refilledAt = now;
    if (peer.tokens < 1) {
        ++stats.rateDropped;
        if (++peer.rateDrops >= settings.floodDropsToKick) {
            fmt::print(stderr, "[server] peer {}: disconnected for flooding ({} messages over its rate)\n", id,
                       peer.rateDrops);
            Kick(id, DisconnectCause::KickedFlooding);
        }
        return;
    }
    peer.tokens -= 1;
    Handle(id, peer, channel, bytes);
}

void RoomServer::Handle(PeerId id, Peer& peer, uint8_t channel, std::span<const uint8_t> bytes) {
    auto type = PeekType(bytes);
    if (!type || bytes.size() > static_cast<size_t>(settings.maxPacketBytes))
        return Malformed(id, peer, bytes, "unknown type or oversized");
    // Streams travel on their own channel and nothing else does.
    if ((*type == MessageType::StateStream) != (channel == kStreamChannel))
        return Malformed(id, peer, bytes, "wrong channel");
    if (!peer.welcomed) {
        Hello hello;
        if (*type != MessageType::Hello || !Decode(bytes, hello)) return Malformed(id, peer, bytes, "no handshake");
        peer.welcomed = true;
        peer.version = hello.gameVersion;
        SendMessage(id, Welcome{});
        return;
    }
    switch (*type) {
        case MessageType::JoinLobby: {
            JoinLobby request;
            if (!Decode(bytes, request)) return Malformed(id, peer, bytes, "bad JoinLobby");
            SendMessage(id, LobbyJoined{});
            return;
        }
        case MessageType::JoinRandomRoom: return JoinRandom(id, peer, bytes);
        case MessageType::CreateRoom: return Create(id, peer, bytes);
        case MessageType::RoomOpen:
        case MessageType::Spawn:
        case MessageType::Destroy:
        case MessageType::Rpc:
        case MessageType::StateStream: return HandleInRoom(id, peer, *type, channel, bytes);
        default: return Malformed(id, peer, bytes, "not a client message");
    }
}

void RoomServer::HandleInRoom(PeerId id, Peer& peer, MessageType type, uint8_t channel,
                              std::span<const uint8_t> bytes) {
    Refusal refusal = Refusal::None;
    size_t maxCache = static_cast<size_t>(settings.maxCacheEntries);
    Room* room = peer.room;
    switch (type) {
        case MessageType::RoomOpen: {
            RoomOpen message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad RoomOpen");
            refusal = room ? room->SetOpen(peer.actor, message.open) : Refusal::NotInRoom;
            break;
        }
        case MessageType::Spawn: {
            protocol::Spawn message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Spawn");
            refusal = room ? room->Spawn(peer.actor, message, bytes, maxCache) : Refusal::NotInRoom;
            break;
        }
        case MessageType::Destroy: {
            protocol::Destroy message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Destroy");
            refusal = room ? room->Destroy(peer.actor, message.id, bytes, maxCache) : Refusal::NotInRoom;
            break;
        }
        case MessageType::Rpc: {
            Rpc message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Rpc");
            refusal = room ? room->Call(peer.actor, message, bytes, maxCache) : Refusal::NotInRoom;
            break;
        }
        case MessageType::StateStream: {
            StateStream message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad StateStream");
            refusal = room ? room->CheckStream(peer.actor, message.id) : Refusal::NotInRoom;
            break;
        }
        default: return;
    }
    if (refusal != Refusal::None) return Refuse(peer, type, refusal);
    RelayToOthers(peer, channel, bytes);
}

void RoomServer::JoinRandom(PeerId id, Peer& peer, std::span<const uint8_t> bytes) {
    JoinRandomRoom request;
    if (!Decode(bytes, request)) return Malformed(id, peer, bytes, "bad JoinRandomRoom");
    if (peer.room) return Fail(id, MessageType::JoinRandomRoom, RoomError::AlreadyInRoom);
    auto lobby = lobbies.find(peer.version);
    Room* room = lobby == lobbies.end() ? nullptr : lobby->second.Find(request, random);
    if (!room) return Fail(id, MessageType::JoinRandomRoom, RoomError::NoMatchingRoom);
    Join(id, peer, *room);
}

void RoomServer::Create(PeerId id, Peer& peer, std::span<const uint8_t> bytes) {
    CreateRoom request;
    if (!Decode(bytes, request)) return Malformed(id, peer, bytes, "bad CreateRoom");
    if (peer.room) return Fail(id, MessageType::CreateRoom, RoomError::AlreadyInRoom);
    if (request.maxPlayers > settings.maxPlayersPerRoom)
        return Fail(id, MessageType::CreateRoom, RoomError::InvalidRequest);
    if (roomCount >= static_cast<size_t>(settings.maxRooms))
        return Fail(id, MessageType::CreateRoom, RoomError::RoomLimitReached);
    Lobby& lobby = lobbies[peer.version];
    ++roomsCreated;
    Room& room = lobby.Add(std::make_unique<Room>(fmt::format("Room{}", roomsCreated), roomsCreated, request));
    lobbyOfRoom[&room] = &lobby;
    ++roomCount;
    Join(id, peer, room);
}

void RoomServer::Join(PeerId id, Peer& peer, Room& room) {
    peer.room = &room;
    peer.actor = room.AddPlayer(id);
    ++playerCount;
    SendMessage(id, room.Describe(peer.actor));
    // The event cache, in the order it was received.
    for (const Room::CacheEntry& entry : room.Cache()) SendTo(std::span(&id, 1), kReliableChannel, entry.bytes);
    Encode(PlayerChange{PlayerChange::Kind::Entered, peer.actor}, scratchBytes);
    RelayToOthers(peer, kReliableChannel, scratchBytes);
}

void RoomServer::Leave(Peer& peer) {
    Room* room = peer.room;
    if (!room) return;
    bool masterChanged = room->RemovePlayer(peer.actor);
    --playerCount;
    peer.room = nullptr;
    if (room->Players().empty()) {
        Lobby* lobby = lobbyOfRoom[room];
        lobbyOfRoom.erase(room);
        lobby->Remove(*room);
        --roomCount;
        if (lobby->Empty()) std::erase_if(lobbies, [&](auto& entry) { return &entry.second == lobby; });
        return;
    }
    scratchPeers.clear();
    for (const Room::Player& p : room->Players()) scratchPeers.push_back(p.peer);
    Encode(PlayerChange{PlayerChange::Kind::Left, peer.actor}, scratchBytes);
    SendTo(scratchPeers, kReliableChannel, scratchBytes);
    if (masterChanged) {
        Encode(PlayerChange{PlayerChange::Kind::MasterSwitched, room->Master()}, scratchBytes);
        SendTo(scratchPeers, kReliableChannel, scratchBytes);
    }
}

void RoomServer::Fail(PeerId id, MessageType request, RoomError error) { SendMessage(id, RequestFailed{request, error}); }

void RoomServer::Malformed(PeerId id, Peer& peer, std::span<const uint8_t> bytes, const char* why) {
    ++stats.malformed;
    ++peer.malformed;
    if (peer.logLines++ < settings.maxLogLinesPerPeer)
        fmt::print(stderr, "[server] peer {}: dropped a malformed packet of {} bytes: {} ({} from this peer, {} in all)\n",
                   id, bytes.size(), why, peer.malformed, stats.malformed);
    if (peer.malformed >= settings.malformedToKick) {
        fmt::print(stderr, "[server] peer {}: disconnected after {} malformed packets\n", id, peer.malformed);
        Kick(id, DisconnectCause::KickedMalformed);
    }
}

void RoomServer::Refuse(Peer& peer, MessageType type, Refusal refusal) {
    ++stats.refused;
    if (peer.logLines++ < settings.maxLogLinesPerPeer)
        fmt::print(stderr, "[server] actor {} in {}: refused {}: {} ({} refused in all)\n", peer.actor,
                   peer.room ? peer.room->Name() : std::string("no room"), ToString(type), ToString(refusal),
                   stats.refused);
}

void RoomServer::Kick(PeerId id, DisconnectCause cause) {
    ++stats.kicked;
    outbox.Disconnect(id, cause);
    Disconnected(id);
}

void RoomServer::RelayToOthers(const Peer& peer, uint8_t channel, std::span<const uint8_t> bytes) {
    if (!peer.room) return;
    scratchPeers.clear();
    for (const Room::Player& p : peer.room->Players())
        if (p.actor != peer.actor) scratchPeers.push_back(p.peer);
    SendTo(scratchPeers, channel, bytes);
}

void RoomServer::SendTo(std::span<const PeerId> ids, uint8_t channel, std::span<const uint8_t> bytes) {
    if (ids.empty()) return;
    stats.packetsOut += ids.size();
    stats.bytesOut += ids.size() * bytes.size();
    outbox.Send(ids, channel, bytes);
}

template <class M>
void RoomServer::SendMessage(PeerId id, const M& message) {
    // Messages the server builds itself are within bounds by construction.
    Encode(message, scratchBytes);
    SendTo(std::span(&id, 1), kReliableChannel, scratchBytes);
}

}  // namespace vh::server
