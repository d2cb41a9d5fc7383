// A client accepts each message of the server only where it can come: a raw transport host
// plays a hostile or buggy server and sends messages out of place.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "engine/net/NetClient.h"
#include "protocol/Messages.h"
#include "protocol/Transport.h"

namespace vh::test {
namespace {

using namespace protocol;
using Lines = std::vector<std::string>;

// The check inside is not fatal: a message that fails to encode marks the test as failed, and
// whatever bytes there are still come back.
template <class M>
std::vector<uint8_t> Encoded(const M& message) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Encode(message, bytes));
    return bytes;
}

// A server that answers the handshake, a lobby join and a room creation (the client becomes
// actor 1 of room "Raw" with actor 2), and sends whatever else a test gives it.
class RawServer {
public:
    // The address keeps port 0, so the system picks one. It is read back from the socket because
    // the client needs the real number in its settings. The host takes up to two peers and sets no
    // bandwidth limit.
    RawServer() {
        InitializeTransport();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        host = enet_host_create(&address, 2, kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
    }
    ~RawServer() { enet_host_destroy(host); }

    // Needs the peer that a connect event stored, so the client must have connected first. On the
    // reliable channel the packet carries the reliable flag, on any other it may be lost. ENet
    // only queues it here; it leaves with the next service or flush.
    void Send(std::span<const uint8_t> bytes, uint8_t channel = kReliableChannel) {
        enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
        enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(), flags));
    }

    // Waits up to a millisecond for a first event, then drains the rest without waiting. Packets
    // queued by Send go out through enet_host_service even when no event arrives.
    void Service() {
        ENetEvent event;
        if (enet_host_service(host, &event, 1) <= 0) return;
        do {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            // In a do-while loop, continue jumps to the condition, so the next event is still
            // fetched.
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            auto type = PeekType({event.packet->data, event.packet->dataLength});
            // A received packet belongs to the receiver and has to be freed. Only its type is
            // needed, and that has been read by now.
            enet_packet_destroy(event.packet);
            if (type == MessageType::Hello) Send(Encoded(Welcome{}));
            if (type == MessageType::JoinLobby) Send(Encoded(LobbyJoined{}));
            if (type == MessageType::CreateRoom) Send(Encoded(JoinedRoom{"Raw", 1, 1, 2, true, {}, {1, 2}}));
        } while (enet_host_check_events(host, &event) > 0);
        // Sends the answers queued in the loop right away, without waiting for the next round.
        enet_host_flush(host);
    }

    uint16_t port = 0;

private:
    ENetHost* host = nullptr;
    // Null until the client's connection shows up in Service.
    ENetPeer* peer = nullptr;
};

// The client and the raw server run in one thread on a simulated clock, and the callbacks are
// recorded as lines that a test can compare in order.
struct HostileServer : ::testing::Test {
    RawServer raw;
    // Members are built in the order they are declared: raw comes first, so its port is known when
    // this initializer reads it. The client is also destroyed before the server.
    NetClient client{[&] {
        NetSettings settings;
        settings.servers = {{"127.0.0.1", raw.port}};
        settings.autoJoinLobby = false;
        return settings;
    }()};
    Lines log, callbacks;
    // Simulated time in seconds. It advances only when a test or PumpUntil moves it, so a long
    // wait costs nothing.
    double now = 0;

    void SetUp() override {
        // The handlers are in place before Connect, so nothing the client reports on its way in is
        // missed.
        client.onLog = [&](std::string_view line) { log.emplace_back(line); };
        client.onJoinRandomFailed = [&](RoomError) { callbacks.push_back("joinFailed"); };
        client.onCreateRoomFailed = [&](RoomError) { callbacks.push_back("createFailed"); };
        client.onJoinedRoom = [&] { callbacks.push_back("joined " + client.RoomName()); };
        client.onJoinedLobby = [&] { callbacks.push_back("lobby"); };
        client.onPlayerLeft = [&](int actor) { callbacks.push_back("left " + std::to_string(actor)); };
        client.onMasterClientSwitched = [&](int actor) { callbacks.push_back("master " + std::to_string(actor)); };
        client.onSpawn = [&](const Spawn& s) { callbacks.push_back("spawn " + std::to_string(s.id)); };
        ASSERT_TRUE(client.Connect("1.6"));
        // With the automatic lobby join off, the client rests in ConnectedToMaster, the state in
        // which the cases outside a room begin.
        ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
    }

    bool PumpUntil(const std::function<bool()>& done) {
        // At most 5000 rounds of 5 ms, which is 25 simulated seconds. The server goes first in
        // each round, so its answers can reach the client in the same round.
        for (int i = 0; i < 5000 && !done(); ++i) {
            raw.Service();
            client.Service(now += 0.005);
        }
        return done();
    }
    // Sends a packet and pumps until the client has dealt with it (the dropped count or a callback moved).
    void Deliver(std::span<const uint8_t> bytes, uint8_t channel = kReliableChannel) {
        // Both counts are taken before sending. If neither moves, the pump runs to its limit and
        // the checks in the test report the failure.
        uint64_t before = client.MalformedCount();
        size_t calls = callbacks.size();
        raw.Send(bytes, channel);
        PumpUntil([&] { return client.MalformedCount() != before || callbacks.size() != calls; });
    }
    // Clearing the callbacks removes the join itself, so what a test compares afterwards starts
    // empty. A failed assertion ends only this helper and not the test that called it.
    void EnterRoom() {
        ASSERT_TRUE(client.CreateRoom(2, {}, {}));
        ASSERT_TRUE(PumpUntil([&] { return client.InRoom(); }));
        callbacks.clear();
    }
};

TEST_F(HostileServer, MessagesOutOfPlaceAreDroppedAndTheClientStaysWhereItIs) {
    struct Case {
        const char* name;
        // Cases outside a room have to come first, because nothing in the loop leaves the room
        // again.
        bool inRoom;
        std::vector<uint8_t> packet;
        // The state before the packet as well as after it, as a dropped message must not move the
        // client.
        ConnectionState expected;
    };
    // Out of a room first, then in the room "Raw".
    Case cases[] = {
        {"a lobby never asked for", false, Encoded(LobbyJoined{}), ConnectionState::ConnectedToMaster},
        {"a failure before any request", false, Encoded(RequestFailed{MessageType::CreateRoom, RoomError::RoomLimitReached}),
         ConnectionState::ConnectedToMaster},
        {"a spawn out of a room", false, Encoded(Spawn{2, 200000, 1, "Gun", {}, {}}), ConnectionState::ConnectedToMaster},
        {"a failure in a room", true, Encoded(RequestFailed{MessageType::JoinRandomRoom, RoomError::NoMatchingRoom}),
         ConnectionState::Joined},
        {"another room while in one", true, Encoded(JoinedRoom{"Other", 3, 3, 4, true, {}, {3}}),
         ConnectionState::Joined},
        {"a client's own message", true, Encoded(Hello{"1.6"}), ConnectionState::Joined},
        {"an unknown actor leaving", true, Encoded(PlayerChange{PlayerChange::Kind::Left, 7}), ConnectionState::Joined},
        {"this client told it left", true, Encoded(PlayerChange{PlayerChange::Kind::Left, 1}), ConnectionState::Joined},
        {"a master not in the room", true, Encoded(PlayerChange{PlayerChange::Kind::MasterSwitched, 9}),
         ConnectionState::Joined},
        {"a spawn on another actor's ids", true, Encoded(Spawn{2, 100000, 1, "Gun", {}, {}}), ConnectionState::Joined},
    };
    for (const Case& c : cases) {
        // Runs once, at the first case inside the room; the later cases reuse that room.
        if (c.inRoom && !client.InRoom()) EnterRoom();
        uint64_t before = client.MalformedCount();
        // For spawns the id matters as well as the place: 100000 lies in the range of actor 1, so
        // actor 2 may not use it, while its own 200000 is accepted in the next test.
        Deliver(c.packet);
        // Exactly one more: the packet is counted as dropped, and not twice.
        EXPECT_EQ(client.MalformedCount(), before + 1) << c.name;
        EXPECT_EQ(client.State(), c.expected) << c.name;
        EXPECT_EQ(callbacks, Lines{}) << c.name;
        // The packets named another room, another master and a leaving player, and none of that
        // may have changed what the client knows of its room.
        if (client.InRoom()) {
            EXPECT_EQ(client.RoomName(), "Raw") << c.name;
            EXPECT_EQ(client.Players(), (std::vector<int32_t>{1, 2})) << c.name;
            EXPECT_EQ(client.MasterActor(), 1) << c.name;
        }
    }
}

TEST_F(HostileServer, TheAnswersAClientWaitsForStillArrive) {
    ASSERT_TRUE(client.JoinLobby());
    ASSERT_TRUE(PumpUntil([&] { return client.State() == ConnectionState::JoinedLobby; }));
    // The raw server doesn't answer this request, so the client stays in JoiningRoom until the
    // test sends a failure itself.
    ASSERT_TRUE(client.JoinRandomRoom({}, 2, MatchmakingMode::Fill));
    // The client compares the request named in the failure with the one it is waiting for. This
    // one names a creation, so it is dropped and counted.
    Deliver(Encoded(RequestFailed{MessageType::CreateRoom, RoomError::RoomLimitReached}));
    EXPECT_EQ(client.State(), ConnectionState::JoiningRoom) << "the failure of a request it did not make";
    Deliver(Encoded(RequestFailed{MessageType::JoinRandomRoom, RoomError::NoMatchingRoom}));
    // A failed join leads back to the lobby the request was made from.
    EXPECT_EQ(client.State(), ConnectionState::JoinedLobby);
    EnterRoom();
    Deliver(Encoded(PlayerChange{PlayerChange::Kind::MasterSwitched, 2}));
    Deliver(Encoded(Spawn{2, 200000, 1, "Gun", {}, {}}));
    Deliver(Encoded(PlayerChange{PlayerChange::Kind::Left, 2}));
    // The list is compared whole: actor 2 is master when it leaves, and its departure adds no
    // master callback of its own.
    EXPECT_EQ(callbacks, (Lines{"master 2", "spawn 200000", "left 2"}));
    // The one dropped packet is the mismatched failure from before the room; the three messages
    // inside it were all accepted.
    EXPECT_EQ(client.MalformedCount(), 1u);
}

TEST_F(HostileServer, DroppedPacketsAreLoggedWithoutFloodingTheLog) {
    EnterRoom();
    log.clear();
    std::vector<uint8_t> garbage{0xEE, 1, 2, 3};
    // Sent in one go without pumping in between, so the packets reach the client close together on
    // its clock.
    for (int i = 0; i < 200; ++i) raw.Send(garbage);
    // Every packet is counted even though only a few of them get a line in the log.
    ASSERT_TRUE(PumpUntil([&] { return client.MalformedCount() == 200; }));
    ASSERT_FALSE(log.empty());
    EXPECT_LT(log.size(), 20u);
    EXPECT_NE(log.front().find("unknown type"), std::string::npos) << log.front();
    // Later, the next line of that kind tells how many were held back.
    now += 60;
    // A single packet is enough, since the line it causes also reports those that were suppressed
    // earlier.
    Deliver(garbage);
    EXPECT_NE(log.back().find("held back"), std::string::npos) << log.back();
}

}  // namespace
}  // namespace vh::test
