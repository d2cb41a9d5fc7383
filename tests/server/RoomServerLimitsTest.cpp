// The room service's limits, on its logic without sockets: time is passed in and every packet
// the server sends or every peer it drops is recorded.
#include <gtest/gtest.h>

#include "protocol/Messages.h"
#include "protocol/Protocol.h"
#include "server/RoomServer.h"

namespace vh::test {
namespace {

using namespace protocol;
using server::PeerId;

template <class M>
std::vector<uint8_t> Encoded(const M& message) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Encode(message, bytes));
    return bytes;
}

struct Wire : server::Outbox {
    struct Packet {
        PeerId peer;
        std::vector<uint8_t> bytes;
    };
    std::vector<Packet> sent;
    std::vector<std::pair<PeerId, DisconnectCause>> dropped;

    void Send(std::span<const PeerId> peers, uint8_t, std::span<const uint8_t> bytes) override {
        for (PeerId p : peers) sent.push_back({p, {bytes.begin(), bytes.end()}});
    }
    void Disconnect(PeerId peer, DisconnectCause cause) override { dropped.emplace_back(peer, cause); }

    // The messages of type M sent to `peer`, decoded.
    template <class M>
    std::vector<M> To(PeerId peer) const {
        std::vector<M> out;
        for (const Packet& p : sent) {
            M m;
            if (p.peer == peer && Decode(p.bytes, m)) out.push_back(m);
        }
        return out;
    }
};

// A server fed by hand: peers connect, say Hello and enter rooms at the time `now`.
struct Logic : ::testing::Test {
    server::ServerSettings settings;
    Wire wire;
    std::unique_ptr<server::RoomServer> server;
    double now = 0;

    void Start() { server = std::make_unique<server::RoomServer>(settings, wire); }
    void Send(PeerId peer, const std::vector<uint8_t>& bytes, uint8_t channel = kReliableChannel) {
        server->Received(peer, channel, bytes, now);
    }
    void Greet(PeerId peer) {
        server->Connected(peer, kProtocolVersion, now);
        Send(peer, Encoded(Hello{"1.6"}));
    }
    void Create(PeerId peer, const std::string& key, int size = 2) {
        Greet(peer);
        Send(peer, Encoded(CreateRoom{static_cast<uint8_t>(size), {{"key", Value{key}}}, {"key"}}));
    }
    void Join(PeerId peer, const std::string& key, MatchmakingMode mode = MatchmakingMode::Fill) {
        Greet(peer);
        Send(peer, Encoded(JoinRandomRoom{{{"key", Value{key}}}, 0, mode}));
    }
    std::string RoomOf(PeerId peer) const {
        auto joined = wire.To<JoinedRoom>(peer);
        return joined.empty() ? "" : joined.back().roomName;
    }
    std::vector<RoomError> Failures(PeerId peer) const {
        std::vector<RoomError> out;
        for (const RequestFailed& f : wire.To<RequestFailed>(peer)) out.push_back(f.error);
        return out;
    }
};

TEST_F(Logic, AConnectionThatSaysNoHelloIsDroppedAtTheDeadline) {
    settings.helloTimeoutSeconds = 5;
    Start();
    server->Connected(1, kProtocolVersion, 0);
    server->Connected(2, kProtocolVersion, 0);
    now = 1;
    Send(2, Encoded(Hello{"1.6"}));
    server->Tick(4.9);
    EXPECT_TRUE(wire.dropped.empty());
    server->Tick(5.0);
    EXPECT_EQ(wire.dropped, (std::vector<std::pair<PeerId, DisconnectCause>>{{1, DisconnectCause::HandshakeTimeout}}));
    EXPECT_EQ(server->PeerCount(), 1u);
    // The slot is taken again later: the new connection gets its own deadline.
    server->Connected(1, kProtocolVersion, 6);
    server->Tick(10.9);
    EXPECT_EQ(wire.dropped.size(), 1u);
    server->Tick(11.0);
    EXPECT_EQ(wire.dropped.size(), 2u);
}

TEST_F(Logic, JoinsAreRefusedAsServerFullAtThePlayerLimitOrUnderOverloadWhileRoomsGoOn) {
    settings.maxPlayers = 3;
    Start();
    Create(1, "full", 4);
    Join(2, "full");
    Join(3, "full");
    ASSERT_EQ(server->PlayerCount(), 3u);
    Create(4, "other");
    Join(5, "full");
    EXPECT_EQ(Failures(4), std::vector<RoomError>{RoomError::ServerFull});
    EXPECT_EQ(Failures(5), std::vector<RoomError>{RoomError::ServerFull});

    // A player leaves: there is room again, unless the server is overloaded.
    server->Disconnected(3);
    server->SetOverloaded(true);
    Join(6, "full");
    EXPECT_EQ(Failures(6), std::vector<RoomError>{RoomError::ServerFull});
    server->SetOverloaded(false);
    Send(6, Encoded(JoinRandomRoom{{{"key", Value{std::string("full")}}}, 0, MatchmakingMode::Fill}));
    EXPECT_EQ(RoomOf(6), RoomOf(1));
    EXPECT_EQ(server->Stats().joinsRefused, 3u);

    // The room's traffic was never held up: a call of the master reaches the others.
    Send(1, Encoded(Spawn{1, kIdsPerActor, 1, "Gun", {}, {}}));
    EXPECT_EQ(wire.To<Spawn>(2).size(), 1u);
    EXPECT_EQ(wire.To<Spawn>(6).size(), 1u);
}

TEST_F(Logic, ReliableMessagesOverTheRateDisconnectTheSenderAndABacklogWithinTheBurstPasses) {
    settings.maxMessagesPerSecond = 100;
    settings.burstSeconds = 3;
    settings.floodDropsToKick = 50;
    Start();
    Create(1, "rate");
    Join(2, "rate");
    Send(1, Encoded(Spawn{1, kIdsPerActor, 1, "Gun", {}, {}}));
    std::vector<uint8_t> call = Encoded(Rpc{kIdsPerActor, "SyncScore", false, {Value{int32_t{1}}}});
    auto callsTo2 = [&] { return wire.To<Rpc>(2).size(); };

    // A stall's backlog: two and a half seconds' worth at one instant, all of it relayed.
    now = 10;
    for (int i = 0; i < 250; ++i) Send(1, call);
    EXPECT_EQ(callsTo2(), 250u);
    EXPECT_TRUE(wire.dropped.empty());

    // Streams over the rate are dropped and counted; the sender stays until the flood limit.
    std::vector<uint8_t> stream = Encoded(StateStream{kIdsPerActor, {Value{1.0f}}});
    for (int i = 0; i < 49 + 50; ++i) Send(1, stream, kStreamChannel);
    EXPECT_EQ(server->Stats().rateDropped, 49u);
    EXPECT_TRUE(wire.dropped.empty());

    // A reliable call over the rate is never dropped silently: the sender is told by its
    // disconnection, and every call before it was relayed.
    Send(1, call);
    EXPECT_EQ(callsTo2(), 250u);
    EXPECT_EQ(wire.dropped, (std::vector<std::pair<PeerId, DisconnectCause>>{{1, DisconnectCause::KickedFlooding}}));
    EXPECT_EQ(server->Stats().rateDropped, 49u);
}

TEST_F(Logic, TheEventCacheIsBoundedByBytesAndAJoinReplaysNoMoreThanThat) {
    settings.maxCacheBytes = 8 * 1024;
    Start();
    Create(1, "cache", 3);
    Send(1, Encoded(Spawn{1, kIdsPerActor, 1, "Gun", {}, {}}));
    // Large kept calls to a scene object, which needs no spawn.
    std::vector<uint8_t> big = Encoded(Rpc{5, "Big", true, {Value{std::string(250, 'x')}, Value{std::string(250, 'y')}}});
    for (int i = 0; i < 100; ++i) Send(1, big);
    EXPECT_GT(server->Stats().refused, 0u);
    const server::Room* room = server->FindRoom(RoomOf(1));
    ASSERT_NE(room, nullptr);
    EXPECT_LE(room->CacheBytes(), settings.maxCacheBytes);
    EXPECT_GT(room->CacheBytes() + big.size(), settings.maxCacheBytes) << "filled to the bound";

    Join(2, "cache");
    size_t replayed = 0;
    for (const Wire::Packet& p : wire.sent)
        if (p.peer == 2 && (PeekType(p.bytes) == MessageType::Rpc || PeekType(p.bytes) == MessageType::Spawn))
            replayed += p.bytes.size();
    EXPECT_EQ(replayed, room->CacheBytes());
}

TEST_F(Logic, RandomJoinsFindTheJoinableRoomAmongManyAndFollowItsChanges) {
    Start();
    for (PeerId p = 1; p <= 300; ++p) Create(p, "room" + std::to_string(p % 100), 2);
    // Rooms 1..100 hold key room1..room99, room0 once each; 101..300 repeat them.
    Join(1001, "room42");
    EXPECT_EQ(RoomOf(1001), RoomOf(42)) << "the oldest of its key";
    Join(1002, "room42", MatchmakingMode::Serial);
    EXPECT_EQ(RoomOf(1002), RoomOf(142)) << "the first was full";
    Join(1003, "nokey");
    EXPECT_EQ(Failures(1003), std::vector<RoomError>{RoomError::NoMatchingRoom});

    // Closed, a room is not joined; opened again, it is.
    Send(242, Encoded(RoomOpen{false}));
    Join(1004, "room42", MatchmakingMode::Random);
    EXPECT_EQ(Failures(1004), std::vector<RoomError>{RoomError::NoMatchingRoom});
    Send(242, Encoded(RoomOpen{true}));
    Send(1004, Encoded(JoinRandomRoom{{{"key", Value{std::string("room42")}}}, 2, MatchmakingMode::Random}));
    EXPECT_EQ(RoomOf(1004), RoomOf(242));

    // A player leaves a full room: it takes a joiner again.
    server->Disconnected(1001);
    Join(1005, "room42");
    EXPECT_EQ(RoomOf(1005), RoomOf(42));
    // A filter on another property's value or on the size finds nothing.
    Greet(1006);
    Send(1006, Encoded(JoinRandomRoom{{{"key", Value{int32_t{42}}}}, 0, MatchmakingMode::Fill}));
    Send(1006, Encoded(JoinRandomRoom{{{"key", Value{std::string("room7")}}}, 3, MatchmakingMode::Fill}));
    EXPECT_EQ(Failures(1006), (std::vector<RoomError>{RoomError::NoMatchingRoom, RoomError::NoMatchingRoom}));
}

TEST_F(Logic, RepeatedLogLinesAreLimitedAcrossPeersAndReconnectsWithACount) {
    settings.logBurst = 5;
    settings.logIntervalSeconds = 10;
    settings.malformedToKick = 3;
    Start();
    testing::internal::CaptureStderr();
    // Peers that reconnect and send garbage until they are dropped, again and again.
    for (int round = 0; round < 40; ++round) {
        server->Connected(7, kProtocolVersion, now);
        for (int i = 0; i < 3; ++i) Send(7, {0xEE, 1});
    }
    now = 60;
    server->Connected(7, kProtocolVersion, now);
    Send(7, {0xEE, 1});
    std::string log = testing::internal::GetCapturedStderr();
    auto lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_LE(lines, 2 * settings.logBurst + 2) << log;
    EXPECT_NE(log.find("more like it held back"), std::string::npos) << log;
    EXPECT_EQ(server->Stats().malformed, 121u);
}

}  // namespace
}  // namespace vh::test
