/*
 * Turns connection events and packets into room changes, replies and relays. A packet passes the
 * rate check, then Handle checks its type, channel and handshake and passes it on to the lobby or
 * room code; what a Room accepts goes to the other players as it was received. Kick erases the
 * peer's record at once, so a Peer reference is dead after any call that may have kicked. The
 * scratch buffers are shared by all methods and hold their content only until the next use. Time
 * comes from the caller and is kept in now.
 */
#include "server/RoomServer.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "protocol/Messages.h"
#include "protocol/Protocol.h"

namespace vh::server {

using namespace protocol;

RoomServer::RoomServer(const ServerSettings& settings, Outbox& outbox)
    : settings(settings), outbox(outbox), logThrottle(settings.logBurst, settings.logIntervalSeconds) {}

RoomServer::~RoomServer() = default;

void RoomServer::Connected(PeerId id, uint32_t connectData, double time) {
    now = time;
    // A refused peer gets no record, so Received ignores whatever else it sends.
    if (connectData != kProtocolVersion) {
        Log("protocol", fmt::format("peer {}: protocol {} refused (this server speaks {})", id, connectData,
                                    kProtocolVersion));
        outbox.Disconnect(id, DisconnectCause::ProtocolMismatch);
        return;
    }
    // Ids are used again, so this also wipes anything left under the same id.
    Peer& peer = peers[id] = Peer{};
    peer.connectedAt = now;
    // Both buckets start full: at 50 messages a second and 3 burst seconds, a new peer may send
    // 150 at once.
    peer.tokens = settings.maxMessagesPerSecond * settings.burstSeconds;
    peer.byteTokens = settings.maxBytesPerSecond * settings.burstSeconds;
    peer.refilledAt = now;
    // Peers are added as they connect and share one timeout, so the front of the queue is due
    // first.
    awaitingHello.emplace_back(id, now);
}

void RoomServer::Tick(double time) {
    now = time;
    while (!awaitingHello.empty() && now - awaitingHello.front().second >= settings.helloTimeoutSeconds) {
        // Copied, not referenced, because the next line destroys the queue's entry.
        auto [id, connectedAt] = awaitingHello.front();
        awaitingHello.pop_front();
        auto it = peers.find(id);
        // The slot may have been taken again since; only that connection is judged.
        if (it == peers.end() || it->second.welcomed || it->second.connectedAt != connectedAt) continue;
        Kick(id, DisconnectCause::HandshakeTimeout, "no Hello in time");
    }
}

void RoomServer::Log(std::string_view kind, const std::string& line) {
    uint64_t heldBack = 0;
    // The throttle is asked by kind, not by line, since the lines differ in peer and numbers. When
    // a line does pass, heldBack tells how many were kept out before it.
    if (!logThrottle.Allow(kind, now, heldBack)) return;
    if (heldBack > 0)
        settings.log(LogLevel::Warn, fmt::format("{} ({} more like it held back)", line, heldBack));
    else
        settings.log(LogLevel::Warn, line);
}

// Also called by Kick. A second call for the same connection finds no record and does nothing.
void RoomServer::Disconnected(PeerId id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    // Needs the room and actor stored in the record, so it comes before the erase.
    Leave(it->second);
    peers.erase(it);
}

// Searches the rooms of all game versions. Names do not repeat, because each holds the next value
// of a counter that only rises.
const Room* RoomServer::FindRoom(std::string_view name) const {
    for (auto& [room, lobby] : lobbyOfRoom)
        if (room->Name() == name) return room;
    return nullptr;
}

void RoomServer::Received(PeerId id, uint8_t channel, std::span<const uint8_t> bytes, double time) {
    now = time;
    auto it = peers.find(id);
    if (it == peers.end()) return;  // refused or kicked, its last packets still arriving
    Peer& peer = it->second;
    // Packets that the rate check then drops are counted as well; those of unknown peers are not.
    ++stats.packetsIn;
    stats.bytesIn += bytes.size();
    if (WithinRate(id, peer, channel, bytes.size(), now)) Handle(id, peer, channel, bytes);
}

bool RoomServer::WithinRate(PeerId id, Peer& peer, uint8_t channel, size_t size, double time) {
    // Token buckets of messages and bytes: the rates refill them, and they hold a few seconds'
    // worth, so that what a client queued during a network stall passes when it arrives at once.
    double rate = settings.maxMessagesPerSecond, byteRate = settings.maxBytesPerSecond;
    // A time earlier than the last refill counts as no time passed; otherwise it would take tokens
    // away.
    double elapsed = std::max(0.0, time - peer.refilledAt);
    // At 20 a second and 3 burst seconds the bucket holds 60: with 10 tokens left, half a second
    // brings it to 20, and a stall of 5 seconds to 60 rather than 110.
    peer.tokens = std::min(rate * settings.burstSeconds, peer.tokens + elapsed * rate);
    peer.byteTokens = std::min(byteRate * settings.burstSeconds, peer.byteTokens + elapsed * byteRate);
    peer.refilledAt = time;
    // Both buckets must cover the packet, and a packet that fails is charged to neither.
    if (peer.tokens >= 1 && peer.byteTokens >= static_cast<double>(size)) {
        peer.tokens -= 1;
        peer.byteTokens -= static_cast<double>(size);
        return true;
    }
    // A reliable message is delivered or its sender learns why not: over the rate, it is
    // disconnected. State streams are unreliable anyway; their excess is dropped.
    if (channel == kReliableChannel) {
        Kick(id, DisconnectCause::KickedFlooding, "a reliable message over its rate");
        return false;
    }
    ++stats.rateDropped;
    // The drops add up over the whole connection; a quiet spell does not reset them.
    if (++peer.rateDrops >= settings.floodDropsToKick)
        Kick(id, DisconnectCause::KickedFlooding, fmt::format("{} stream packets over its rate", peer.rateDrops));
    return false;
}

void RoomServer::Handle(PeerId id, Peer& peer, uint8_t channel, std::span<const uint8_t> bytes) {
    auto type = PeekType(bytes);
    if (!type || bytes.size() > static_cast<size_t>(settings.maxPacketBytes))
        return Malformed(id, peer, bytes, "unknown type or oversized");
    // Streams travel on their own channel and nothing else does.
    if ((*type == MessageType::StateStream) != (channel == kStreamChannel))
        return Malformed(id, peer, bytes, "wrong channel");
    // Until its Hello is accepted, a peer can do nothing else. After that a second Hello ends up
    // in the default case below and counts as malformed.
    if (!peer.welcomed) {
        Hello hello;
        if (*type != MessageType::Hello || !Decode(bytes, hello)) return Malformed(id, peer, bytes, "no handshake");
        peer.welcomed = true;
        // Selects the lobby, so that only players of the same game version meet.
        peer.version = hello.gameVersion;
        // Connections are welcomed in about the order they came; the deadline's queue stays short.
        if (!awaitingHello.empty() && awaitingHello.front().first == id) awaitingHello.pop_front();
        SendMessage(id, Welcome{});
        return;
    }
    switch (*type) {
        // Only answered: joining the lobby changes nothing here, and room requests do not depend
        // on it.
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

// Each case decodes the message and leaves the room's verdict in refusal; the end of the method
// then refuses or relays. A packet that cannot be decoded counts towards a kick, whereas a refusal
// is only counted and logged.
void RoomServer::HandleInRoom(PeerId id, Peer& peer, MessageType type, uint8_t channel,
                              std::span<const uint8_t> bytes) {
    Refusal refusal = Refusal::None;
    CacheLimits limits{static_cast<size_t>(settings.maxCacheEntries), settings.maxCacheBytes};
    Room* room = peer.room;
    switch (type) {
        case MessageType::RoomOpen: {
            RoomOpen message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad RoomOpen");
            refusal = room ? room->SetOpen(peer.actor, message.open) : Refusal::NotInRoom;
            // No refusal implies that there is a room, so the pointer can be used. Opening or
            // closing changes whether random joins may find it.
            if (refusal == Refusal::None) lobbyOfRoom[room]->Refresh(*room);
            break;
        }
        case MessageType::Spawn: {
            protocol::Spawn message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Spawn");
            refusal = room ? room->Spawn(peer.actor, message, bytes, limits) : Refusal::NotInRoom;
            break;
        }
        case MessageType::Destroy: {
            protocol::Destroy message;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Destroy");
            refusal = room ? room->Destroy(peer.actor, message.id, bytes, limits) : Refusal::NotInRoom;
            break;
        }
        case MessageType::Rpc: {
            // Decoded into a kept message, whose buffers the next call reuses.
            Rpc& message = scratchRpc;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad Rpc");
            refusal = room ? room->Call(peer.actor, message, bytes, limits) : Refusal::NotInRoom;
            break;
        }
        case MessageType::StateStream: {
            StateStream& message = scratchStream;
            if (!Decode(bytes, message)) return Malformed(id, peer, bytes, "bad StateStream");
            // Streams are checked for ownership but not recorded; a later joiner gets the next one
            // sent.
            refusal = room ? room->CheckStream(peer.actor, message.id) : Refusal::NotInRoom;
            break;
        }
        default: return;
    }
    if (refusal != Refusal::None) return Refuse(peer, type, refusal);
    // The room has recorded the message by now, so anyone who joins after this relay finds it in
    // the cache.
    RelayToOthers(peer, channel, bytes);
}

void RoomServer::JoinRandom(PeerId id, Peer& peer, std::span<const uint8_t> bytes) {
    JoinRandomRoom request;
    if (!Decode(bytes, request)) return Malformed(id, peer, bytes, "bad JoinRandomRoom");
    // Each new attempt clears the last failure; only the outcome without a matching room, below,
    // stores one again.
    peer.failedJoin.reset();
    if (peer.room) return Fail(id, MessageType::JoinRandomRoom, RoomError::AlreadyInRoom);
    if (!MayJoin(id, MessageType::JoinRandomRoom)) return;
    // Uses find rather than the index operator, so a search for a version without rooms does not
    // create an empty lobby.
    auto lobby = lobbies.find(peer.version);
    Room* room = lobby == lobbies.end() ? nullptr : lobby->second.Find(request, random);
    if (!room) {
        // Kept for the CreateRoom that may follow. Being in a room already or meeting a full
        // server does not count as such a failure.
        peer.failedJoin = std::move(request);
        return Fail(id, MessageType::JoinRandomRoom, RoomError::NoMatchingRoom);
    }
    Join(id, peer, *room);
}

void RoomServer::Create(PeerId id, Peer& peer, std::span<const uint8_t> bytes) {
    CreateRoom request;
    if (!Decode(bytes, request)) return Malformed(id, peer, bytes, "bad CreateRoom");
    // Taken out before the checks below, so a failed join serves one creation at most, even when
    // that creation is refused.
    std::optional<JoinRandomRoom> failedJoin = std::exchange(peer.failedJoin, std::nullopt);
    if (peer.room) return Fail(id, MessageType::CreateRoom, RoomError::AlreadyInRoom);
    if (!MayJoin(id, MessageType::CreateRoom)) return;
    if (request.maxPlayers > settings.maxPlayersPerRoom)
        return Fail(id, MessageType::CreateRoom, RoomError::InvalidRequest);
    // Clients that look for a room at the same moment all find none and all create one, each
    // then waiting alone in its own. So a creation that falls back on a random join that just
    // failed, for a room that join would have taken, goes into a room that join would find now
    // (one the others created meanwhile); the client joins it as any joiner does. A creation
    // not following such a failure always makes a new room.
    if (failedJoin && Room("", 0, request).Matches(*failedJoin)) {
        auto lobby = lobbies.find(peer.version);
        if (Room* room = lobby == lobbies.end() ? nullptr : lobby->second.Find(*failedJoin, random))
            return Join(id, peer, *room);
    }
    if (roomCount >= static_cast<size_t>(settings.maxRooms))
        return Fail(id, MessageType::CreateRoom, RoomError::RoomLimitReached);
    // The index operator creates the version's first lobby. It comes after the last check, so a
    // refused creation leaves no empty lobby behind.
    Lobby& lobby = lobbies[peer.version];
    // The counter gives both name and sequence and does not go down when rooms close. That keeps
    // the lobby's rooms in ascending order when new ones are appended.
    ++roomsCreated;
    Room& room = lobby.Add(std::make_unique<Room>(fmt::format("Room{}", roomsCreated), roomsCreated, request));
    // Join looks the lobby up here, so this must be set first. It stores an address, which
    // requires lobbies to keep its entries in place.
    lobbyOfRoom[&room] = &lobby;
    ++roomCount;
    Join(id, peer, room);
}

// Sends the failure itself, so a caller only has to return on false. It applies to joining and
// creating alike, as both add a player.
bool RoomServer::MayJoin(PeerId id, MessageType request) {
    if (!overloaded && playerCount < static_cast<size_t>(settings.maxPlayers)) return true;
    ++stats.joinsRefused;
    Fail(id, request, RoomError::ServerFull);
    return false;
}

void RoomServer::Join(PeerId id, Peer& peer, Room& room) {
    peer.room = &room;
    peer.actor = room.AddPlayer(id);
    // The newcomer may have taken the last seat, in which case the room leaves the random join's
    // buckets.
    lobbyOfRoom[&room]->Refresh(room);
    ++playerCount;
    // Goes out ahead of the cache, so the client knows its own actor number and the master before
    // the objects and calls arrive.
    SendMessage(id, room.Describe(peer.actor));
    // The event cache, in the order it was received.
    for (const Room::CacheEntry& entry : room.Cache()) SendTo(std::span(&id, 1), kReliableChannel, entry.bytes);
    // Encoded only now because SendMessage above overwrites the same buffer. The newcomer is left
    // out of the relay; it has the full player list already.
    Encode(PlayerChange{PlayerChange::Kind::Entered, peer.actor}, scratchBytes);
    RelayToOthers(peer, kReliableChannel, scratchBytes);
}

// Does nothing for a peer outside a room, so it can run on every disconnect.
void RoomServer::Leave(Peer& peer) {
    Room* room = peer.room;
    if (!room) return;
    bool masterChanged = room->RemovePlayer(peer.actor);
    --playerCount;
    // Only the room is cleared; the actor number is still needed for the Left message below.
    peer.room = nullptr;
    Lobby* lobby = lobbyOfRoom[room];
    if (room->Players().empty()) {
        // The entry is keyed by the room's address, so it goes before Remove destroys the room.
        // The lobby pointer was copied out above and stays usable.
        lobbyOfRoom.erase(room);
        lobby->Remove(*room);
        --roomCount;
        // The last room of a version takes its lobby along, so versions nobody plays use no
        // memory. The lobby is found by its address.
        if (lobby->Empty()) std::erase_if(lobbies, [&](auto& entry) { return &entry.second == lobby; });
        return;
    }
    // The free seat may make a full room joinable again.
    lobby->Refresh(*room);
    scratchPeers.clear();
    // The leaver is already out of the player list, so everyone listed here is told.
    for (const Room::Player& p : room->Players()) scratchPeers.push_back(p.peer);
    Encode(PlayerChange{PlayerChange::Kind::Left, peer.actor}, scratchBytes);
    SendTo(scratchPeers, kReliableChannel, scratchBytes);
    // Sent after Left, so clients have removed the old master by the time they learn of the new
    // one. Both messages go to the same list of peers.
    if (masterChanged) {
        Encode(PlayerChange{PlayerChange::Kind::MasterSwitched, room->Master()}, scratchBytes);
        SendTo(scratchPeers, kReliableChannel, scratchBytes);
    }
}

void RoomServer::Fail(PeerId id, MessageType request, RoomError error) { SendMessage(id, RequestFailed{request, error}); }

// Counts for the peer and for the server. The reason is one of a few fixed texts and serves as the
// log's kind.
void RoomServer::Malformed(PeerId id, Peer& peer, std::span<const uint8_t> bytes, const char* why) {
    ++stats.malformed;
    ++peer.malformed;
    Log(why, fmt::format("peer {}: dropped a malformed packet of {} bytes: {} ({} from this peer, {} in all)", id,
                         bytes.size(), why, peer.malformed, stats.malformed));
    // With malformedToKick at 5, the fifth bad packet ends the connection. The kick erases peer,
    // so callers return straight after this method.
    if (peer.malformed >= settings.malformedToKick)
        Kick(id, DisconnectCause::KickedMalformed, fmt::format("{} malformed packets", peer.malformed));
}

// Does not lead to a kick: a client can be refused without doing wrong, for instance when its call
// crosses with the destruction of the target.
void RoomServer::Refuse(Peer& peer, MessageType type, Refusal refusal) {
    ++stats.refused;
    Log(ToString(refusal), fmt::format("actor {} in {}: refused {}: {} ({} refused in all)", peer.actor,
                                       peer.room ? peer.room->Name() : std::string("no room"), ToString(type),
                                       ToString(refusal), stats.refused));
}

void RoomServer::Kick(PeerId id, DisconnectCause cause, std::string_view why) {
    Log(ToString(cause), fmt::format("peer {}: disconnected ({}): {}", id, ToString(cause), why));
    ++stats.kicked;
    outbox.Disconnect(id, cause);
    // Comes last because it erases the peer. It also takes the player out of its room and tells
    // the others, without waiting for the transport to report the disconnect.
    Disconnected(id);
}

// May be handed scratchBytes as its packet, so it must not encode anything itself; it only refills
// scratchPeers.
void RoomServer::RelayToOthers(const Peer& peer, uint8_t channel, std::span<const uint8_t> bytes) {
    if (!peer.room) return;
    scratchPeers.clear();
    for (const Room::Player& p : peer.room->Players())
        if (p.actor != peer.actor) scratchPeers.push_back(p.peer);
    SendTo(scratchPeers, channel, bytes);
}

void RoomServer::SendTo(std::span<const PeerId> ids, uint8_t channel, std::span<const uint8_t> bytes) {
    // Happens when a player is alone in a room: nothing is sent or counted.
    if (ids.empty()) return;
    stats.packetsOut += ids.size();
    // Counted per receiver: a packet of 200 bytes to 3 peers adds 3 packets and 600 bytes.
    stats.bytesOut += ids.size() * bytes.size();
    outbox.Send(ids, channel, bytes);
}

template <class M>
void RoomServer::SendMessage(PeerId id, const M& message) {
    // Messages the server builds itself are within bounds by construction.
    Encode(message, scratchBytes);
    // Replies always use the reliable channel, so a client is not left waiting for a lost answer.
    SendTo(std::span(&id, 1), kReliableChannel, scratchBytes);
}

}  // namespace vh::server
