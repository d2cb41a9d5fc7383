// The room server's transport limits on loopback: raw peers that stop reading, vanish, come
// many from one address or send oversized packets cost the server a bounded amount and leave
// the rooms of everyone else running.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "protocol/Protocol.h"
#include "tests/server/Loopback.h"

namespace vh::test {
namespace {

using namespace protocol;

constexpr int kSceneObject = 5;  // always live in a room: calls need no spawn

TEST(ServerTransportLimits, APeerThatStopsReadingIsDroppedOnceItsQueueStaysOverTheBound) {
    server::ServerSettings settings;
    settings.maxQueuedBytesPerPeer = 32 * 1024;
    // The queue must stay over the bound for this long before the peer is dropped, so a short
    // burst alone is not enough.
    settings.queueGraceSeconds = 0.2;
    Loopback loop(settings);
    Loopback::Client& a = loop.Creator("slow", 3);
    Loopback::Client& b = loop.Joiner("slow", 3);
    RawPeer& slow = loop.RawInRoom("slow", 3);
    slow.paused = true;
    // Four of these make 1000 characters a call, so the 100 calls carry 100000 characters for each
    // receiver, about three times the 32768-byte bound.
    Value quarter{std::string(250, 'x')};
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(a.net.Rpc(kSceneObject, "Big", {quarter, quarter, quarter, quarter}, false));

    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("left").empty(); }));
    EXPECT_EQ(b.Events("left"), std::vector<std::string>{"left 3"});
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("rpc").size() == 100; })) << "the others got every call";
    EXPECT_EQ(loop.Server().Logic().PlayerCount(), 2u);
    // The two queues are added together and still have to fit within the bound for a single peer.
    EXPECT_LT(loop.Server().QueuedBytes(0) + loop.Server().QueuedBytes(1), settings.maxQueuedBytesPerPeer);

    // Reading again, it learns why.
    slow.paused = false;
    // The cause can be read only after unpausing: a paused peer does not process the disconnect
    // waiting for it.
    ASSERT_TRUE(loop.PumpUntil([&] { return slow.disconnected; }));
    EXPECT_EQ(slow.disconnectData, static_cast<uint32_t>(DisconnectCause::KickedSlow));
}

TEST(ServerTransportLimits, APeerThatVanishesIsDroppedAfterThePeerTimeout) {
    server::ServerSettings settings;
    settings.peerTimeoutMs = 1000;
    Loopback loop(settings);
    Loopback::Client& a = loop.Creator("gone", 2);
    RawPeer& gone = loop.RawInRoom("gone", 2);
    // No goodbye is sent and no calls are made here, so it is the one-second timeout, not a
    // growing queue, that has to remove the peer.
    gone.paused = true;
    ASSERT_TRUE(loop.PumpUntil([&] { return !a.Events("left").empty(); }));
    EXPECT_EQ(a.Events("left"), std::vector<std::string>{"left 2"});
    EXPECT_EQ(loop.Server().Logic().PeerCount(), 1u);
    EXPECT_TRUE(a.net.InRoom());
}

TEST(ServerTransportLimits, AConnectionThatNeverSaysHelloLosesItsSlotWithTheCause) {
    server::ServerSettings settings = server::ServerSettings{}.ForLoopback();
    // Set after ForLoopback(), so that this value holds whatever that call chose.
    settings.helloTimeoutSeconds = 0.3;
    Loopback loop(settings);
    RawPeer& silent = loop.AddRawPeer();
    ASSERT_TRUE(loop.PumpUntil([&] { return silent.disconnected; }));
    EXPECT_EQ(silent.disconnectData, static_cast<uint32_t>(DisconnectCause::HandshakeTimeout));
    // The connection must be gone from the logic too, not merely told to leave.
    EXPECT_EQ(loop.Server().Logic().PeerCount(), 0u);
}

TEST(ServerTransportLimits, OneAddressHoldsNoMoreConnectionsThanItsLimit) {
    server::ServerSettings settings;
    settings.maxPeersPerAddress = 2;
    Loopback loop(settings);
    RawPeer& first = loop.AddRawPeer();
    RawPeer& second = loop.AddRawPeer();
    RawPeer& third = loop.AddRawPeer();
    ASSERT_TRUE(loop.PumpUntil([&] { return first.connected && second.connected; }));
    // A connection that must not happen cannot be waited for. Without this pause the check on the
    // third peer could pass merely because its attempt had not finished yet.
    loop.Settle(300);
    EXPECT_FALSE(third.connected);
    EXPECT_EQ(loop.Server().Logic().PeerCount(), 2u);
}

TEST(ServerTransportLimits, PacketsOverTheProtocolsLimitAreNeverReassembled) {
    Loopback loop;
    Loopback::Client& a = loop.Creator("big", 3);
    Loopback::Client& b = loop.Joiner("big", 3);
    RawPeer& raw = loop.RawInRoom("big", 3);
    // Taken once all three are in the room, so that their joining does not count towards the
    // difference checked below.
    uint64_t packetsBefore = loop.Server().Logic().Stats().packetsIn;
    std::vector<uint8_t> huge(1 << 20, 0);
    // A valid type in the first byte makes the packet look like a call: if it were reassembled and
    // handed on, the counters below would show it.
    huge[0] = static_cast<uint8_t>(MessageType::Rpc);
    raw.Send(huge);
    // The same megabyte goes out on the stream channel as well, since the limit has to hold on
    // both.
    raw.Send(huge, kStreamChannel);
    a.net.Rpc(kSceneObject, "Small", {}, false);
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("rpc").empty(); }));
    // The small call may overtake the large packets, so they get time to arrive before the
    // counters are read.
    loop.Settle(200);
    const server::ServerStats& stats = loop.Server().Logic().Stats();
    EXPECT_EQ(stats.malformed, 0u) << "an oversized packet reached the logic";
    // The one packet added is the small call from the first client; neither large one may count.
    EXPECT_EQ(stats.packetsIn, packetsBefore + 1);
    EXPECT_EQ(b.Events("rpc"), std::vector<std::string>{"rpc 5 Small"});
}

TEST(ServerTransportLimits, ConnectionsDoNotThinTheirUnreliableMessagesWhenTheRoundTripWavers) {
    Loopback loop;
    RawPeer& raw = loop.AddRawPeer();
    // ENet starts a peer with a nonzero deceleration, so reading zero shows that the server's
    // setting has arrived.
    ASSERT_TRUE(loop.PumpUntil([&] { return raw.Connection().packetThrottleDeceleration == 0; }))
        << "the server tells each client to keep its unreliable messages whatever the round trip";
    // ENet lowers the throttle by the deceleration when the round trip worsens. With zero it
    // cannot fall, and at full scale no unreliable message is dropped before sending.
    EXPECT_EQ(raw.Connection().packetThrottle, static_cast<enet_uint32>(ENET_PEER_PACKET_THROTTLE_SCALE));
}

}  // namespace
}  // namespace vh::test
