// The server checks what it relays: raw transport peers, which skip the client's own checks,
// send hostile and broken packets into a real room on loopback.
#include <random>

#include <gtest/gtest.h>

#include "protocol/Protocol.h"
#include "tests/server/Loopback.h"

namespace vh::test {
namespace {

using namespace protocol;

std::vector<uint8_t> Encoded(const auto& message) {
    std::vector<uint8_t> bytes;
    Encode(message, bytes);
    return bytes;
}

// A room "checks" of three: A (actor 1, master) with its gun and a room object, B (actor 2),
// and a raw peer (actor 3).
struct CheckedRoom : ::testing::Test {
    Loopback loop;
    Loopback::Client& a = loop.Creator("checks", 3);
    Loopback::Client& b = loop.Joiner("checks", 3);
    RawPeer& raw = loop.RawInRoom("checks", 3);
    int gun = 0, roomObject = 0;

    void SetUp() override {
        gun = a.net.Spawn("Gun", {}, {}, false);
        roomObject = a.net.Spawn("Road", {}, {}, true);
        ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("spawn").size() == 2 && raw.Received<Spawn>().size() == 2; }));
        a.events.clear();
        b.events.clear();
    }
};

TEST_F(CheckedRoom, NothingThatIsNotThePeersOwnIsRelayed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        uint8_t channel = kReliableChannel;
    };
    int rawBase = 3 * kIdsPerActor;
    std::vector<Case> cases = {
        {"stream for another client's object", Encoded(StateStream{gun, {Value{1.0f}}}), kStreamChannel},
        {"stream for a room object by a client that is not the master", Encoded(StateStream{roomObject, {}}),
         kStreamChannel},
        {"destroy another client's object", Encoded(Destroy{gun})},
        {"destroy a room object without being the master", Encoded(Destroy{roomObject})},
        {"destroy a scene object without being the master", Encoded(Destroy{5})},
        {"spawn into another client's id range", Encoded(Spawn{3, gun + 5, 1, "Gun", {}, {}})},
        {"spawn in another client's name", Encoded(Spawn{1, gun + 5, 1, "Gun", {}, {}})},
        {"spawn a room object without being the master", Encoded(Spawn{kRoomOwner, roomObject + 5, 1, "Road", {}, {}})},
        {"spawn whose views spill out of its range", Encoded(Spawn{3, rawBase + kIdsPerActor - 1, 2, "Gun", {}, {}})},
        {"call for an object that does not exist", Encoded(Rpc{rawBase + 77, "SyncScore", false, {}})},
        {"close the room without being the master", Encoded(RoomOpen{false})},
    };
    for (const Case& c : cases) {
        uint64_t refusedBefore = loop.Server().Logic().Stats().refused;
        raw.Send(c.packet, c.channel);
        EXPECT_TRUE(loop.PumpUntil([&] { return loop.Server().Logic().Stats().refused == refusedBefore + 1; }))
            << c.what;
    }
    // A legal call right behind them arrives, so the refused ones would have too.
    raw.SendMessage(Rpc{gun, "SyncScore", false, {Value{int32_t{4}}}});
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("rpc").empty() && !a.Events("rpc").empty(); }));
    loop.Settle();
    EXPECT_EQ(b.events, std::vector<std::string>{"rpc 100000 SyncScore 4"});
    EXPECT_EQ(a.events, std::vector<std::string>{"rpc 100000 SyncScore 4"});
    EXPECT_TRUE(b.net.RoomOpen());
    EXPECT_EQ(b.net.OwnerOf(gun), 1);
    EXPECT_EQ(loop.Server().Logic().Stats().malformed, 0u);
}

TEST_F(CheckedRoom, GarbageAndTruncatedPacketsLeaveTheServerAndTheRoomIntact) {
    // Every cut of a valid call, a call on the stream channel, a second handshake, random bytes.
    std::vector<uint8_t> call = Encoded(Rpc{gun, "SetIDStartPositionAndSkin", true, {Value{1}, Value{std::string("Bo")}}});
    for (size_t length = 0; length < call.size(); ++length) raw.Send(std::span(call).first(length));
    raw.Send(call, kStreamChannel);
    raw.SendMessage(Hello{"1.6"});
    std::mt19937 random(11);
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> bytes(1 + random() % 40);
        for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
        raw.Send(bytes, static_cast<uint8_t>(random() % kChannelCount));
    }
    ASSERT_TRUE(loop.PumpUntil([&] { return raw.disconnected; }));
    EXPECT_EQ(raw.disconnectData, static_cast<uint32_t>(DisconnectCause::KickedMalformed));
    // Counted up to the limit; what the peer sent after its kick was not even looked at.
    EXPECT_EQ(loop.Server().Logic().Stats().malformed, server::ServerSettings{}.malformedToKick);
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("left").size() == 1; }));

    // The room lives on: calls still pass and the freed place takes a new player.
    a.net.Rpc(gun, "SyncScore", {Value{int32_t{2}}}, false);
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("rpc").empty(); }));
    Loopback::Client& c = loop.Joiner("checks", 3);
    EXPECT_EQ(c.net.RoomName(), a.net.RoomName());
    EXPECT_EQ(b.Events("rpc"), std::vector<std::string>{"rpc 100000 SyncScore 2"});
    EXPECT_EQ(b.events.front(), "left 3");
}

TEST(ServerChecksTest, PacketsBeforeTheHandshakeAreMalformed) {
    Loopback loop;
    RawPeer& raw = loop.AddRawPeer();
    ASSERT_TRUE(loop.PumpUntil([&] { return raw.connected; }));
    raw.SendMessage(CreateRoom{2, {}, {}});
    ASSERT_TRUE(loop.PumpUntil([&] { return loop.Server().Logic().Stats().malformed == 1; }));
    EXPECT_EQ(loop.Server().Logic().RoomCount(), 0u);
    EXPECT_TRUE(raw.received.empty());
}

TEST(ServerChecksTest, AnotherProtocolVersionIsRefusedWithItsCause) {
    Loopback loop;
    RawPeer& raw = loop.AddRawPeer(kProtocolVersion + 1);
    ASSERT_TRUE(loop.PumpUntil([&] { return raw.disconnected; }));
    EXPECT_EQ(raw.disconnectData, static_cast<uint32_t>(DisconnectCause::ProtocolMismatch));
}

TEST(ServerChecksTest, ShutdownTellsConnectedClientsWhy) {
    Loopback loop;
    Loopback::Client& a = loop.Creator("shutdown", 2);
    loop.Server().Shutdown();
    for (int i = 0; i < 20000 && a.net.State() != ConnectionState::Disconnected; ++i) a.net.Service(server::SteadySeconds());
    EXPECT_EQ(a.Events("disconnected"), std::vector<std::string>{"disconnected ServerShutdown"});
}

}  // namespace
}  // namespace vh::test
