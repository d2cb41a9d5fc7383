#pragma once
// The room service's client session: connects to the fastest of the configured servers (or an
// embedded one), does matchmaking, and carries spawns, destroys, remote calls and state streams
// of one room. It never reads a clock or runs a thread of its own: the owner calls Service(now)
// every frame, and every callback runs from inside that call, on the owner's thread.
//
// Outgoing messages are queued and sent at the send rate; the stream rate is the pace at
// which the owner is expected to write state streams.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/ConnectionState.h"
#include "engine/net/NetSettings.h"
#include "protocol/DisconnectCause.h"
#include "protocol/LogThrottle.h"
#include "protocol/Messages.h"
#include "protocol/ObjectTable.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace vh {

using protocol::DisconnectCause;
using protocol::MatchmakingMode;
using protocol::Properties;
using protocol::RoomError;

class NetClient {
public:
    explicit NetClient(NetSettings settings = {});
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // --- Connection ---
    // Starts connecting with `gameVersion` (clients of different versions never meet). False
    // when already connected or connecting, or the version is empty or too long.
    bool Connect(std::string_view gameVersion);
    // Leaves the room and the server; onDisconnected follows.
    void Disconnect();
    // Handles what arrived and runs the callbacks, then sends what is due, all of it together
    // (at most a datagram per call in the usual case). `now` in seconds.
    void Service(double now);

    ConnectionState State() const { return state; }
    // Connected to a server (in its lobby, a room, or neither).
    bool IsConnected() const;
    bool InRoom() const { return state == ConnectionState::Joined; }
    // The first reason the last connection ended or failed.
    DisconnectCause Cause() const { return cause; }
    // The transport's round-trip time to the server in milliseconds; 0 when not connected.
    int RoundTripTimeMs() const;
    // The server connected to (valid while connected).
    const NetEndpoint& Endpoint() const { return endpoint; }
    // True when this client started the local server it may be connected to.
    bool HostsEmbeddedServer() const { return embedded != nullptr; }

    // Whether the client enters the lobby right after connecting (the settings' choice until set).
    void SetAutoJoinLobby(bool on) { settings.autoJoinLobby = on; }

    // --- Matchmaking (allowed while connected, in the lobby or not, and in no room) ---
    bool JoinLobby();
    // Joins a random open room whose matchmaking properties hold `expected`; `maxPlayers` 0
    // accepts any size. onJoinedRoom or onJoinRandomFailed follows.
    bool JoinRandomRoom(const Properties& expected, int maxPlayers, MatchmakingMode mode);
    // Creates a room named by the server, this client its master. `lobbyKeys` names the
    // properties random joins may filter on. onJoinedRoom or onCreateRoomFailed follows.
    bool CreateRoom(int maxPlayers, const Properties& properties, const std::vector<std::string>& lobbyKeys);

    // --- The room ---
    const std::string& RoomName() const { return room.roomName; }
    int PlayerCount() const { return static_cast<int>(room.players.size()); }
    int MaxPlayers() const { return room.maxPlayers; }
    bool RoomOpen() const { return room.open; }
    // Only the master client may open or close the room.
    bool SetRoomOpen(bool open);
    bool IsMasterClient() const { return InRoom() && room.actor == room.master; }
    int ActorNumber() const { return room.actor; }
    int MasterActor() const { return room.master; }
    // Every actor in the room, this one included, ascending.
    const std::vector<int32_t>& Players() const { return room.players; }
    // Properties the room was created with.
    const Properties& RoomProperties() const { return room.properties; }

    // --- Networked objects ---
    // Spawns a registered template on every client of the room and returns its first view id
    // at once (its views take `viewCount` ids from there); 0 when not in a room, or a room
    // object is asked for by a client that is not the master.
    int Spawn(std::string_view templateName, protocol::WireVector3 position, protocol::WireQuaternion rotation,
              bool roomObject, int viewCount = 1);
    // Destroys an object on every client: its owner may, and the master for room and scene objects.
    bool Destroy(int id);
    // The owner of the object behind a view id: an actor, protocol::kRoomOwner for room and
    // scene objects, or -1 when no such object is known.
    int OwnerOf(int viewId) const;
    // True when this client writes the view's state stream (and may destroy its object).
    bool IsWriter(int viewId) const;
    // Sends a named call with typed arguments to the other clients (the caller runs its own
    // handlers); `kept` also keeps it for later joiners.
    bool Rpc(int targetId, std::string_view name, std::vector<protocol::Value> args, bool kept);
    // Sends a view's state to the other clients; only its writer may.
    bool Stream(int viewId, std::vector<protocol::Value> values);

    // --- Rates (per second) ---
    int SendRate() const { return sendRate; }
    int StreamRate() const { return streamRate; }
    // Values below 1 are refused with a log line.
    void SetSendRate(int perSecond);
    void SetStreamRate(int perSecond);

    // Packets from the server that failed to decode or came where the client expects no such
    // message (each is dropped; the log tells of them, rate-limited).
    uint64_t MalformedCount() const { return malformed; }
    // Bytes this client's transport has sent and received, headers included, since its first connect.
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;

    // --- Callbacks, run only from inside Service ---
    std::function<void()> onConnectedToMaster;
    std::function<void()> onJoinedLobby;
    std::function<void(RoomError)> onJoinRandomFailed;
    std::function<void(RoomError)> onCreateRoomFailed;
    std::function<void(DisconnectCause)> onFailedToConnect;
    std::function<void()> onJoinedRoom;
    std::function<void(int actor)> onPlayerEntered;
    std::function<void(int actor)> onPlayerLeft;  // after its objects' onDestroy
    std::function<void(int actor)> onMasterClientSwitched;
    std::function<void(DisconnectCause)> onDisconnected;
    // Another client's spawn, also each one replayed from the room's cache to a late joiner.
    std::function<void(const protocol::Spawn&)> onSpawn;
    // An object removed by another client, or because its owner left.
    std::function<void(int id)> onDestroy;
    std::function<void(const protocol::Rpc&)> onRpc;
    std::function<void(const protocol::StateStream&)> onStream;
    // Where log lines go; standard error unless set.
    std::function<void(std::string_view)> onLog;

private:
    // Feeds packets to a client in any connection state (the fuzzing harness).
    friend class NetClientProbe;

    struct Candidate {
        NetEndpoint endpoint;
        _ENetPeer* peer = nullptr;
        double helloAt = -1;    // when the Hello went out
        double roundTrip = -1;  // Hello to Welcome, once answered
        bool failed = false;
    };

    void Log(std::string_view line);
    void HandleCandidateEvent(Candidate& candidate, int type, uint32_t data, std::span<const uint8_t> bytes);
    void ChooseEndpoint();
    void FailConnecting();
    void ConnectionEnded(uint32_t data);
    // True when the server may send this message in the client's present state.
    bool Expects(protocol::MessageType type) const;
    // Counts and logs (rate-limited) a packet from the server that was dropped.
    void Drop(std::string_view why, std::span<const uint8_t> bytes);
    void Handle(uint8_t channel, std::span<const uint8_t> bytes);
    void HandleInRoom(protocol::MessageType type, std::span<const uint8_t> bytes);
    void LeftRoom();
    bool CanMatchmake(std::string_view operation);
    bool CanActInRoom(std::string_view operation);
    bool IsLiveSceneObject(int id) const;
    template <class M>
    bool Queue(const M& message, uint8_t channel);
    void Flush();
    void DropQueue();

    NetSettings settings;
    ConnectionState state = ConnectionState::Disconnected;
    DisconnectCause cause = DisconnectCause::None;
    std::string gameVersion;
    double now = 0;
    double disconnectDeadline = 0;  // a graceful disconnect gives up waiting for the server then
    bool pendingFailure = false;       // a connect attempt failed before reaching the transport
    bool pendingDisconnected = false;  // a disconnect that needs no transport round trip
    bool inLobby = false;
    bool lobbyRequested = false;       // a JoinLobby is waiting for its answer

    _ENetHost* host = nullptr;
    std::unique_ptr<LocalServer> embedded;
    std::vector<Candidate> candidates;
    double windowEnd = 0;  // when the endpoints that have not answered are given up
    _ENetPeer* server = nullptr;
    NetEndpoint endpoint;

    protocol::JoinedRoom room;
    protocol::ObjectTable objects;
    std::set<int32_t> destroyedSceneObjects;
    int32_t nextOwnId = 0, nextRoomId = 0;  // where the next id search starts

    std::vector<std::pair<uint8_t, _ENetPacket*>> outgoing;
    std::vector<uint8_t> scratch;
    int sendRate = 50, streamRate = 25;
    double nextSendAt = 0;
    uint64_t malformed = 0;
    protocol::LogThrottle dropLog;
};

}  // namespace vh
