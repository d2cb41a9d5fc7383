/*
 * Runs a client's connection to a room server over ENet, from racing the configured endpoints to
 * playing in a room. Service drives it: it delivers deferred results, enforces deadlines, takes
 * packets in and sends what is queued. Incoming packets pass Handle, which checks type, channel
 * and state before decoding, and HandleInRoom, which updates players and objects before it calls
 * back. Outgoing requests are checked against the state, encoded by Queue and held in outgoing
 * until Flush. The member state decides what is allowed at each moment, and cause keeps the first
 * reason for a failed or ended connection.
 */
#include "engine/net/NetClient.h"

#include <algorithm>
#include <charconv>

#include <enet/enet.h>
#include <fmt/core.h>

#include "protocol/Protocol.h"
#include "protocol/Transport.h"

namespace vh {

using namespace protocol;

namespace {
// Received packets not yet handled; the client handles everything each Service.
constexpr size_t kMaxClientWaitingBytes = 256 * kMaxPacketBytes;
}  // namespace

// Splits at the last colon, so "::1:7000" gives host "::1" and port 7000. The digits must run to
// the end of the text and lie in 1 to 65535: "host:", "host:80x" and "host:65536" all give
// nullopt.
std::optional<NetEndpoint> NetEndpoint::Parse(std::string_view hostAndPort) {
    size_t colon = hostAndPort.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view digits = hostAndPort.substr(colon + 1);
    unsigned port = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return std::nullopt;
    return NetEndpoint{std::string(hostAndPort.substr(0, colon)), static_cast<uint16_t>(port)};
}

NetClient::NetClient(NetSettings settings) : settings(std::move(settings)) {}

NetClient::~NetClient() {
    if (host) {
        // Tell the server at once; nobody will service this host again. What is queued gets
        // one send on the way out.
        if (server) Flush();
        for (Candidate& c : candidates) enet_peer_disconnect_now(c.peer, 0);
        if (server) enet_peer_disconnect_now(server, 0);
        enet_host_destroy(host);
    }
    DropQueue();
}

void NetClient::Log(std::string_view line) {
    if (onLog)
        onLog(line);
    else
        fmt::print(stderr, "[net] {}\n", line);
}

uint64_t NetClient::BytesSent() const { return host ? host->totalSentData : 0; }

uint64_t NetClient::BytesReceived() const { return host ? host->totalReceivedData : 0; }

bool NetClient::IsConnected() const {
    return state != ConnectionState::Disconnected && state != ConnectionState::ConnectingToServer &&
           state != ConnectionState::Disconnecting;
}

int NetClient::RoundTripTimeMs() const { return server && IsConnected() ? static_cast<int>(server->roundTripTime) : 0; }

// True means that an attempt has begun, not that it succeeded: the outcome comes through a
// callback from a later Service, even when no endpoint could be tried. False leaves the state as
// it was.
bool NetClient::Connect(std::string_view version) {
    if (state != ConnectionState::Disconnected) return false;
    if (version.empty() || version.size() > kMaxVersionLength) {
        Log(fmt::format("connect refused: the game version must have 1 to {} characters", kMaxVersionLength));
        return false;
    }
    InitializeTransport();
    // One peer slot per configured endpoint, since all of them are tried at the same time; with an
    // empty list the single slot serves the local server. The host is reused by later calls.
    if (!host) host = enet_host_create(nullptr, std::max<size_t>(1, settings.servers.size()), kChannelCount, 0, 0);
    if (!host) {
        Log("connect failed: no client socket");
        return false;
    }
    ApplyProtocolLimits(host, kMaxClientWaitingBytes);
    gameVersion = version;
    cause = DisconnectCause::None;
    candidates.clear();
    windowEnd = 0;

    std::vector<NetEndpoint> endpoints = settings.servers;
    if (endpoints.empty()) {
        // No server configured: use the one on this machine, starting it if nobody listens.
        if (!embedded && settings.startLocalServer) embedded = settings.startLocalServer(settings.embeddedPort);
        if (embedded) Log(fmt::format("hosting an embedded server on port {}", embedded->Port()));
        endpoints.push_back({"127.0.0.1", embedded ? embedded->Port() : settings.embeddedPort});
    }
    for (const NetEndpoint& e : endpoints) {
        ENetAddress address{};
        if (enet_address_set_host(&address, e.host.c_str()) != 0) {
            Log(fmt::format("cannot resolve {}", e.host));
            if (cause == DisconnectCause::None) cause = DisconnectCause::InvalidEndpoint;
            continue;
        }
        address.port = e.port;
        ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, kProtocolVersion);
        if (!peer) continue;
        // With equal lower and upper bounds, ENet gives up on an unacknowledged reliable packet
        // after timeoutMs whatever the measured round trip is; the 0 selects its default retry
        // limit.
        enet_peer_timeout(peer, 0, static_cast<enet_uint32>(settings.timeoutMs), static_cast<enet_uint32>(settings.timeoutMs));
        candidates.push_back({e, peer});
    }
    state = ConnectionState::ConnectingToServer;
    if (candidates.empty()) pendingFailure = true;  // reported from the next Service
    return true;
}

// With a server chosen, the queue is sent and the state stays Disconnecting until the transport
// reports the end or Service reaches the deadline. While still connecting, the state becomes
// Disconnected at once and only the callback waits for the next Service, so onDisconnected does
// not run inside this method.
void NetClient::Disconnect() {
    if (state == ConnectionState::Disconnected || state == ConnectionState::Disconnecting) return;
    if (cause == DisconnectCause::None) cause = DisconnectCause::ClientDisconnect;
    if (server) {
        // What was sent before leaving still goes out: the transport ends the connection once
        // the server has it all, or after the grace period, whichever comes first.
        Flush();
        enet_peer_disconnect_later(server, 0);
        disconnectDeadline = now + settings.disconnectGraceSeconds;
        state = ConnectionState::Disconnecting;
        return;
    }
    DropQueue();
    // Still connecting: nothing to wait for.
    for (Candidate& c : candidates) enet_peer_disconnect_now(c.peer, 0);
    candidates.clear();
    pendingFailure = false;
    pendingDisconnected = true;
    state = ConnectionState::Disconnected;
}

// Stores the time first, because round trips, deadlines and the send schedule are all measured
// against now, which stands still during one call. Nothing is received, timed out or sent on
// schedule unless this is called regularly.
void NetClient::Service(double time) {
    now = time;
    if (pendingFailure) {
        pendingFailure = false;
        FailConnecting();
    }
    if (pendingDisconnected) {
        pendingDisconnected = false;
        if (onDisconnected) onDisconnected(cause);
    }
    if (!host) return;
    // Everything this call sends leaves together at its end: the acknowledgements of what came
    // in ride with the messages of this frame.
    SendBatch batch(host);
    if (state == ConnectionState::ConnectingToServer && windowEnd > 0 && now >= windowEnd) ChooseEndpoint();
    if (state == ConnectionState::Disconnecting && server && now >= disconnectDeadline) {
        // The server did not take the rest in time: leave without it.
        enet_peer_disconnect_now(server, 0);
        // enet_peer_disconnect_now raises no event on this side, so the end is handled by hand.
        ConnectionEnded(0);
    }
    ENetEvent event;
    while (host && enet_host_service(host, &event, 0) > 0) {
        std::span<const uint8_t> bytes;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) bytes = {event.packet->data, event.packet->dataLength};
        if (server && event.peer == server) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) Handle(event.channelID, bytes);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) ConnectionEnded(event.data);
        } else {
            // Events of neither the server nor a candidate are ignored, such as those of endpoints
            // that lost the race and are still closing.
            auto it = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const Candidate& c) { return c.peer == event.peer; });
            if (it != candidates.end()) HandleCandidateEvent(*it, event.type, event.data, bytes);
        }
        // bytes points into this packet, so whatever is kept from it has to be copied before this
        // line.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    // The messages queued since the last send, those of the callbacks above included, at the
    // send rate; the acknowledgements every call.
    if (server && now >= nextSendAt) {
        Flush();
        // Measured from now and not from the previous deadline, so a long frame is not followed by
        // a burst of catch-up sends. A sendRate of 20 puts scheduled sends at least 0.05 s apart.
        nextSendAt = now + 1.0 / sendRate;
    } else {
        enet_host_flush(host);
    }
}

// Moves one endpoint through the race. A connect event only sends the Hello; an answer or a
// failure goes on to the check below the switch, which picks a winner, gives up or opens the
// waiting window.
void NetClient::HandleCandidateEvent(Candidate& candidate, int type, uint32_t data, std::span<const uint8_t> bytes) {
    switch (type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // The Hello doubles as the ping: its answer measures the round trip.
            Hello hello{gameVersion};
            Encode(hello, scratch);
            enet_peer_send(candidate.peer, kReliableChannel,
                           enet_packet_create(scratch.data(), scratch.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(host);
            candidate.helloAt = now;
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            Welcome welcome;
            // Refuses an answer before the Hello, a second answer and bytes that are not a
            // Welcome. A negative roundTrip stands for no answer yet; 0 is a real result, since
            // now is fixed during a Service call.
            if (candidate.helloAt < 0 || candidate.roundTrip >= 0 || !Decode(bytes, welcome)) {
                ++malformed;
                return;
            }
            candidate.roundTrip = now - candidate.helloAt;
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            candidate.failed = true;
            // The disconnect data may carry a cause. 0, which ENet also gives for a timeout, and
            // numbers outside the enum become ServerUnreachable. An earlier cause, such as an
            // endpoint that did not resolve, is kept.
            if (cause == DisconnectCause::None)
                cause = data != 0 && data < kDisconnectCauseCount ? static_cast<DisconnectCause>(data)
                                                                  : DisconnectCause::ServerUnreachable;
            break;
    }
    bool allDone = std::all_of(candidates.begin(), candidates.end(),
                               [](const Candidate& c) { return c.failed || c.roundTrip >= 0; });
    bool anyAnswered = std::any_of(candidates.begin(), candidates.end(),
                                   [](const Candidate& c) { return c.roundTrip >= 0; });
    // With a pingWindowSeconds of 0.3 and a first answer at 10.0, the others have until 10.3. If
    // all have answered or failed by 10.1, the choice is made then.
    if (allDone)
        anyAnswered ? ChooseEndpoint() : FailConnecting();
    else if (anyAnswered && windowEnd == 0)
        windowEnd = now + settings.pingWindowSeconds;
}

void NetClient::ChooseEndpoint() {
    Candidate* best = nullptr;
    for (Candidate& c : candidates)
        if (!c.failed && c.roundTrip >= 0 && (!best || c.roundTrip < best->roundTrip)) best = &c;
    if (!best) return FailConnecting();
    for (Candidate& c : candidates)
        if (&c != best) enet_peer_disconnect(c.peer, 0);
    // best points into candidates, so its peer and endpoint are copied out before the clear.
    server = best->peer;
    endpoint = best->endpoint;
    candidates.clear();
    windowEnd = 0;
    cause = DisconnectCause::None;
    state = ConnectionState::ConnectedToMaster;
    // Lets what the callback and JoinLobby queue leave at the end of this same Service call.
    nextSendAt = now;
    if (onConnectedToMaster) onConnectedToMaster();
    // The callback may have joined a lobby or a room, or disconnected, so the state is tested
    // again.
    if (settings.autoJoinLobby && state == ConnectionState::ConnectedToMaster) JoinLobby();
}

// The state is reset before the callback, so that onFailedToConnect may call Connect again.
// enet_peer_reset drops the peers without telling the far side or raising an event.
void NetClient::FailConnecting() {
    for (Candidate& c : candidates) enet_peer_reset(c.peer);
    candidates.clear();
    windowEnd = 0;
    if (cause == DisconnectCause::None) cause = DisconnectCause::ServerUnreachable;
    state = ConnectionState::Disconnected;
    Log(fmt::format("failed to connect: {}", ToString(cause)));
    if (onFailedToConnect) onFailedToConnect(cause);
}

// Reached by the server's disconnect event and by a missed grace period. Unsent packets are
// destroyed so that they cannot go to the next server, and room and lobby are cleared before the
// callback, which may call Connect again but can no longer read the old room.
void NetClient::ConnectionEnded(uint32_t data) {
    if (cause == DisconnectCause::None)
        cause = data != 0 && data < kDisconnectCauseCount ? static_cast<DisconnectCause>(data)
                                                          : DisconnectCause::ConnectionLost;
    server = nullptr;
    DropQueue();
    LeftRoom();
    inLobby = lobbyRequested = false;
    state = ConnectionState::Disconnected;
    if (onDisconnected) onDisconnected(cause);
}

void NetClient::LeftRoom() {
    room = JoinedRoom{};
    objects.Clear();
    destroyedSceneObjects.clear();
}

bool NetClient::Expects(MessageType type) const {
    switch (type) {
        // Follows the request and not the state: a client that asked for a lobby may already be
        // JoiningRoom when the answer comes.
        case MessageType::LobbyJoined: return lobbyRequested;
        case MessageType::RequestFailed:
        case MessageType::JoinedRoom: return state == ConnectionState::JoiningRoom || state == ConnectionState::CreatingRoom;
        case MessageType::PlayerChange:
        case MessageType::RoomOpen:
        case MessageType::Spawn:
        case MessageType::Destroy:
        case MessageType::Rpc:
        case MessageType::StateStream: return state == ConnectionState::Joined;
        default: return false;  // the client's own messages, and the handshake's answer after it
    }
}

// Counts each refused packet but logs only when dropLog allows a line, so that a run of bad
// packets does not flood the log. The connection stays open.
void NetClient::Drop(std::string_view why, std::span<const uint8_t> bytes) {
    ++malformed;
    uint64_t heldBack = 0;
    if (!dropLog.Allow(why, now, heldBack)) return;
    auto type = PeekType(bytes);
    Log(fmt::format("dropped a packet from the server: {} ({}, {} bytes; {} dropped in all{})", why,
                    type ? ToString(*type) : std::string_view("unknown type"), bytes.size(), malformed,
                    heldBack ? fmt::format(", {} such lines held back", heldBack) : std::string()));
}

void NetClient::Handle(uint8_t channel, std::span<const uint8_t> bytes) {
    // Traffic of the room being left: expected, and of no use any more.
    if (state == ConnectionState::Disconnecting) return;
    auto type = PeekType(bytes);
    if (!type) return Drop("unknown type", bytes);
    // StateStream belongs on kStreamChannel and nothing else does, so a mismatch in either
    // direction is refused.
    if ((*type == MessageType::StateStream) != (channel == kStreamChannel)) return Drop("wrong channel", bytes);
    if (!Expects(*type)) return Drop(fmt::format("not expected while {}", ToString(state)), bytes);
    switch (*type) {
        case MessageType::LobbyJoined: {
            LobbyJoined message;
            if (!Decode(bytes, message)) return Drop("bad LobbyJoined", bytes);
            lobbyRequested = false;
            inLobby = true;
            // If a room request was made in the meantime, its state stands; inLobby alone records
            // the lobby, and a failed request then falls back to JoinedLobby.
            if (state == ConnectionState::JoiningLobby) state = ConnectionState::JoinedLobby;
            if (onJoinedLobby) onJoinedLobby();
            return;
        }
        case MessageType::RequestFailed: {
            RequestFailed message;
            if (!Decode(bytes, message)) return Drop("bad RequestFailed", bytes);
            MessageType pending =
                state == ConnectionState::CreatingRoom ? MessageType::CreateRoom : MessageType::JoinRandomRoom;
            if (message.request != pending) return Drop("a failure of a request not made", bytes);
            state = inLobby ? ConnectionState::JoinedLobby : ConnectionState::ConnectedToMaster;
            auto& callback = message.request == MessageType::CreateRoom ? onCreateRoomFailed : onJoinRandomFailed;
            if (callback) callback(message.error);
            return;
        }
        case MessageType::JoinedRoom: {
            JoinedRoom message;
            if (!Decode(bytes, message)) return Drop("bad JoinedRoom", bytes);
            if (!std::binary_search(message.players.begin(), message.players.end(), message.actor) ||
                !std::binary_search(message.players.begin(), message.players.end(), message.master))
                return Drop("a room without this client or its master", bytes);
            LeftRoom();
            room = std::move(message);
            // Each client takes ids from a start of its own, so clients can spawn without asking
            // the server: actor 3 begins at 3 * kIdsPerActor. Room objects count up from
            // kSceneIdEnd.
            nextOwnId = room.actor * kIdsPerActor;
            nextRoomId = kSceneIdEnd;
            inLobby = false;
            state = ConnectionState::Joined;
            if (onJoinedRoom) onJoinedRoom();
            return;
        }
        default: return HandleInRoom(*type, bytes);
    }
}

void NetClient::HandleInRoom(MessageType type, std::span<const uint8_t> bytes) {
    switch (type) {
        case MessageType::PlayerChange: {
            PlayerChange message;
            if (!Decode(bytes, message)) return Drop("bad PlayerChange", bytes);
            auto& players = room.players;
            // lower_bound gives both the place of a known actor and the insertion point that keeps
            // players sorted: 4 joining 1, 3 and 7 goes in before 7.
            auto at = std::lower_bound(players.begin(), players.end(), message.actor);
            bool present = at != players.end() && *at == message.actor;
            if (message.kind == PlayerChange::Kind::Entered) {
                if (present) return Drop("an actor entered twice", bytes);
                players.insert(at, message.actor);
                if (onPlayerEntered) onPlayerEntered(message.actor);
            } else if (message.kind == PlayerChange::Kind::Left) {
                if (!present || message.actor == room.actor) return Drop("an unknown actor left", bytes);
                players.erase(at);
                // The leaving player's objects go first, each with its own onDestroy, so they are
                // out of the table when onPlayerLeft runs. room.master is not touched here; a
                // separate PlayerChange sets it.
                for (int32_t id : objects.RemoveOwnedBy(message.actor))
                    if (onDestroy) onDestroy(id);
                if (onPlayerLeft) onPlayerLeft(message.actor);
            } else {
                if (!present) return Drop("an actor not in the room became master", bytes);
                room.master = message.actor;
                if (onMasterClientSwitched) onMasterClientSwitched(message.actor);
            }
            return;
        }
        case MessageType::RoomOpen: {
            protocol::RoomOpen message;
            if (!Decode(bytes, message)) return Drop("bad RoomOpen", bytes);
            room.open = message.open;
            return;
        }
        case MessageType::Spawn: {
            protocol::Spawn message;
            if (!Decode(bytes, message)) return Drop("bad Spawn", bytes);
            // The whole run of viewCount ids must fit the owner's range and be free; otherwise two
            // objects would share a view id.
            if (!ObjectTable::InOwnerRange(message.owner, message.id, message.viewCount) ||
                !objects.IsFree(message.id, message.viewCount))
                return Drop("a spawn on ids out of range or in use", bytes);
            objects.Add({message.id, message.owner, message.viewCount});
            if (onSpawn) onSpawn(message);
            return;
        }
        case MessageType::Destroy: {
            protocol::Destroy message;
            if (!Decode(bytes, message)) return Drop("bad Destroy", bytes);
            // Scene objects get no entry in the object table, so their destruction is remembered
            // by id for IsLiveSceneObject.
            if (IsSceneId(message.id))
                destroyedSceneObjects.insert(message.id);
            else if (!objects.Remove(message.id))
                return;  // already gone here
            if (onDestroy) onDestroy(message.id);
            return;
        }
        case MessageType::Rpc: {
            protocol::Rpc message;
            if (!Decode(bytes, message)) return Drop("bad Rpc", bytes);
            if (onRpc) onRpc(message);
            return;
        }
        case MessageType::StateStream: {
            StateStream message;
            if (!Decode(bytes, message)) return Drop("bad StateStream", bytes);
            if (onStream) onStream(message);
            return;
        }
        default: return;
    }
}

bool NetClient::CanMatchmake(std::string_view operation) {
    if (state == ConnectionState::ConnectedToMaster || state == ConnectionState::JoiningLobby ||
        state == ConnectionState::JoinedLobby)
        return true;
    Log(fmt::format("{} refused: the client is {}, not connected and out of rooms", operation, ToString(state)));
    return false;
}

bool NetClient::CanActInRoom(std::string_view operation) {
    if (InRoom()) return true;
    Log(fmt::format("{} refused: not in a room", operation));
    return false;
}

bool NetClient::JoinLobby() {
    if (state != ConnectionState::ConnectedToMaster) return false;
    if (!Queue(protocol::JoinLobby{}, kReliableChannel)) return false;
    lobbyRequested = true;
    state = ConnectionState::JoiningLobby;
    return true;
}

bool NetClient::JoinRandomRoom(const Properties& expected, int maxPlayers, MatchmakingMode mode) {
    if (!CanMatchmake("JoinRandomRoom")) return false;
    // 0 is accepted here but not in CreateRoom. The range is tested before the cast, which would
    // turn 257 into 1.
    if (maxPlayers < 0 || maxPlayers > static_cast<int>(kMaxRoomPlayers) ||
        !Queue(protocol::JoinRandomRoom{expected, static_cast<uint8_t>(maxPlayers), mode}, kReliableChannel))
        return false;
    state = ConnectionState::JoiningRoom;
    return true;
}

bool NetClient::CreateRoom(int maxPlayers, const Properties& properties, const std::vector<std::string>& lobbyKeys) {
    if (!CanMatchmake("CreateRoom")) return false;
    if (maxPlayers < 1 || maxPlayers > static_cast<int>(kMaxRoomPlayers) ||
        !Queue(protocol::CreateRoom{static_cast<uint8_t>(maxPlayers), properties, lobbyKeys}, kReliableChannel))
        return false;
    state = ConnectionState::CreatingRoom;
    return true;
}

bool NetClient::SetRoomOpen(bool open) {
    if (!CanActInRoom("SetRoomOpen")) return false;
    if (!IsMasterClient()) {
        Log("SetRoomOpen refused: only the master client may open or close the room");
        return false;
    }
    room.open = open;
    return Queue(protocol::RoomOpen{open}, kReliableChannel);
}

// Reserves the ids locally and returns the first one without waiting for the server, or 0 when
// refused. onSpawn is not called from here; it reports the spawns that the server sends.
int NetClient::Spawn(std::string_view templateName, WireVector3 position, WireQuaternion rotation, bool roomObject,
                     int viewCount) {
    if (!CanActInRoom("Spawn")) return 0;
    if (roomObject && !IsMasterClient()) {
        Log(fmt::format("Spawn of {} refused: only the master client spawns room objects", templateName));
        return 0;
    }
    if (viewCount < 1 || viewCount > kMaxViewsPerObject) {
        Log(fmt::format("Spawn of {} refused: {} views (1 to {} allowed)", templateName, viewCount, kMaxViewsPerObject));
        return 0;
    }
    int32_t owner = roomObject ? kRoomOwner : room.actor;
    int32_t& next = roomObject ? nextRoomId : nextOwnId;
    int32_t id = objects.FreeId(owner, viewCount, next);
    if (id == 0) {
        Log(fmt::format("Spawn of {} refused: no free ids left", templateName));
        return 0;
    }
    protocol::Spawn message{owner, id, static_cast<uint8_t>(viewCount), std::string(templateName), position, rotation};
    if (!Queue(message, kReliableChannel)) {
        Log(fmt::format("Spawn of '{}' refused: an empty or too long name, or a pose that is not finite", templateName));
        return 0;
    }
    objects.Add({id, owner, static_cast<uint8_t>(viewCount)});
    // With id 5001 and 3 views, ids 5001 to 5003 are taken and the next search starts from 5004.
    // The counter moves only after queueing succeeded, so a refused message uses up no ids.
    next = id + viewCount;
    return id;
}

// Removes the object here before the server has heard of it, and calls no onDestroy. If the server
// later names the same spawned object, HandleInRoom finds nothing to remove and stops quietly.
bool NetClient::Destroy(int id) {
    if (!CanActInRoom("Destroy")) return false;
    bool known = IsSceneId(id) ? IsLiveSceneObject(id) : objects.Find(id) != nullptr;
    if (!known || !IsWriter(id)) {
        Log(fmt::format("Destroy of {} refused: {}", id, known ? "not this client's object" : "no such object"));
        return false;
    }
    if (IsSceneId(id))
        destroyedSceneObjects.insert(id);
    else
        objects.Remove(id);
    return Queue(protocol::Destroy{id}, kReliableChannel);
}

bool NetClient::IsLiveSceneObject(int id) const { return IsSceneId(id) && !destroyedSceneObjects.contains(id); }

// Gives kRoomOwner for a live scene object, the entry's owner for a spawned one and -1 for an
// unknown or destroyed id.
int NetClient::OwnerOf(int viewId) const {
    if (IsLiveSceneObject(viewId)) return kRoomOwner;
    const ObjectTable::Entry* object = objects.FindView(viewId);
    return object ? object->owner : -1;
}

// Objects of the room are written by whoever is master at the moment, so this answer can change
// when room.master does.
bool NetClient::IsWriter(int viewId) const {
    int owner = OwnerOf(viewId);
    if (owner < 0 || !InRoom()) return false;
    return owner == kRoomOwner ? IsMasterClient() : owner == room.actor;
}

bool NetClient::Rpc(int targetId, std::string_view name, std::vector<Value> args, bool kept) {
    if (!CanActInRoom("Rpc")) return false;
    if (OwnerOf(targetId) < 0) {
        Log(fmt::format("Rpc {} refused: no object {}", name, targetId));
        return false;
    }
    if (!Queue(protocol::Rpc{targetId, std::string(name), kept, std::move(args)}, kReliableChannel)) {
        Log(fmt::format("Rpc {} refused: a name, string or argument count out of bounds", name));
        return false;
    }
    return true;
}

bool NetClient::Stream(int viewId, std::vector<Value> values) {
    if (!CanActInRoom("Stream")) return false;
    if (!IsWriter(viewId)) {
        Log(fmt::format("Stream for {} refused: this client does not write it", viewId));
        return false;
    }
    return Queue(StateStream{viewId, std::move(values)}, kStreamChannel);
}

void NetClient::SetSendRate(int perSecond) {
    if (perSecond < 1) return Log(fmt::format("send rate {} refused: at least 1 per second", perSecond));
    sendRate = perSecond;
}

void NetClient::SetStreamRate(int perSecond) {
    if (perSecond < 1) return Log(fmt::format("stream rate {} refused: at least 1 per second", perSecond));
    streamRate = perSecond;
}

// Encodes into the shared scratch buffer, which can be reused at once because ENet copies the
// bytes into the packet. Nothing is sent yet: outgoing owns the packet until Flush or DropQueue.
// False means no server or a message that Encode refused.
template <class M>
bool NetClient::Queue(const M& message, uint8_t channel) {
    if (!server || !Encode(message, scratch)) return false;
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    outgoing.emplace_back(channel, enet_packet_create(scratch.data(), scratch.size(), flags));
    return true;
}

// Needs server to be set, which its callers test. enet_peer_send takes over the packet only when
// it succeeds, so a failed one is destroyed here; the clear then leaves no pointer that DropQueue
// could free twice.
void NetClient::Flush() {
    for (auto& [channel, packet] : outgoing)
        if (enet_peer_send(server, channel, packet) != 0) enet_packet_destroy(packet);
    outgoing.clear();
    enet_host_flush(host);
}

// These packets were not handed to ENet, so neither a peer nor the host would free them.
void NetClient::DropQueue() {
    for (auto& entry : outgoing) enet_packet_destroy(entry.second);
    outgoing.clear();
}

}  // namespace vh
