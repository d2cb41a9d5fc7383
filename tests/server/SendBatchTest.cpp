// Send batches on two real transport hosts on loopback: what one service pass sends leaves in
// fewer datagrams and system calls, and the other end still gets every message once, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include <enet/enet.h>

#include "protocol/Protocol.h"
#include "protocol/Transport.h"
#include "tests/server/LoopbackHosts.h"

namespace vh::test {
namespace {

using namespace protocol;

// A listening host and a host connected to it, serviced by hand on the test's thread.
class HostPair : public LoopbackHosts {
public:
    HostPair() {
        for (int i = 0; i < 500 && !(toClient && clientConnected); ++i) Pass(false, false);
    }

    // One pass of each host: wait briefly for traffic, take in every event, then let the client
    // queue `send` (as the client library does each frame), flush; inside a send batch where asked.
    template <class Send>
    void Pass(bool batchServer, bool batchClient, Send send) {
        Service(server, batchServer, serverTotals, [&](ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) toClient = e.peer;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                // Echoes every message on its own channel, as a relay would.
                atServer.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_peer_send(toClient, e.channelID, enet_packet_create(e.packet->data, e.packet->dataLength,
                                                                         e.packet->flags & ENET_PACKET_FLAG_RELIABLE));
            }
        });
        Service(client, batchClient, clientTotals, [&](ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) clientConnected = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
                (e.channelID == kReliableChannel ? echoed : streamed).emplace_back(e.packet->data,
                                                                                   e.packet->data + e.packet->dataLength);
        }, send);
    }
    void Pass(bool batchServer, bool batchClient) { Pass(batchServer, batchClient, [] {}); }

    ENetPeer* toClient = nullptr;
    bool clientConnected = false;
    BatchTotals serverTotals, clientTotals;
    std::vector<std::vector<uint8_t>> atServer, echoed, streamed;  // what the server got; echoes by kind

private:
    template <class Handle, class Send = void (*)()>
    static void Service(ENetHost* host, bool batched, BatchTotals& totals, Handle handle, Send send = [] {}) {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &condition, 1);
        std::optional<SendBatch> batch;
        if (batched) batch.emplace(host, &totals);
        ENetEvent event;
        int result = enet_host_service(host, &event, 0);
        while (result > 0) {
            handle(event);
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            result = enet_host_check_events(host, &event);
        }
        send();
        enet_host_flush(host);
    }
};

std::vector<uint8_t> Numbered(int i, size_t size) {
    std::vector<uint8_t> bytes(size, static_cast<uint8_t>(i));
    std::memcpy(bytes.data(), &i, sizeof(i));
    return bytes;
}

// Message sizes: small ones share datagrams; those near the MTU leave their acknowledgements
// in datagrams of their own.
class SendBatchSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(SendBatchSizes, EveryReliableMessageComesBackOnceInOrderInFewerDatagramsThanTheTransportMade) {
    HostPair pair;
    ASSERT_TRUE(pair.toClient && pair.clientConnected);
    pair.server->totalSentPackets = pair.client->totalSentPackets = 0;
    constexpr int kMessages = 300;
    std::vector<std::vector<uint8_t>> sent;
    int passes = 0;
    for (int i = 0; passes < 5000 && pair.echoed.size() < kMessages; ++passes) {
        // A few messages per pass, each kind: reliable ones counted, unreliable ones alongside.
        pair.Pass(true, true, [&] {
            for (int k = 0; k < 3 && i < kMessages; ++k, ++i) {
                sent.push_back(Numbered(i, GetParam()));
                enet_peer_send(pair.toServer, kReliableChannel,
                               enet_packet_create(sent.back().data(), sent.back().size(), ENET_PACKET_FLAG_RELIABLE));
                std::vector<uint8_t> stream = Numbered(-i, 24);
                enet_peer_send(pair.toServer, kStreamChannel, enet_packet_create(stream.data(), stream.size(), 0));
            }
        });
    }
    EXPECT_EQ(pair.echoed, sent);
    // Unreliable messages are not resent: on loopback every one arrives, riding or not.
    EXPECT_EQ(pair.atServer.size(), 2u * kMessages);
    EXPECT_EQ(pair.streamed.size(), static_cast<size_t>(kMessages));
    // Small messages: each pass of each host sent one datagram, its acknowledgements riding in
    // it (resends aside). Large ones: several datagrams a pass, in fewer system calls.
    for (auto [host, totals] : {std::pair{pair.server, pair.serverTotals}, std::pair{pair.client, pair.clientTotals}}) {
        EXPECT_EQ(totals.datagrams + totals.merged, host->totalSentPackets);
        if (GetParam() < 200) {
            EXPECT_GT(totals.merged, 0u);
            // A resend, when an acknowledgement is late on a loaded machine, adds a datagram of
            // its own now and then; without batches there would be two or three a pass.
            EXPECT_LE(totals.datagrams, static_cast<uint64_t>(passes + passes / 20));
        } else {
            EXPECT_LT(totals.calls, totals.datagrams);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SendBatchSizes, ::testing::Values(size_t{8}, size_t{180}, size_t{1300}));

TEST(SendBatch, OnlyTheHostItWasOpenedForIsHeldAndASecondBatchOnTheThreadHoldsNothing) {
    HostPair pair;
    ASSERT_TRUE(pair.toClient && pair.clientConnected);
    std::vector<uint8_t> message = Numbered(7, 16);
    SendBatch batch(pair.server);
    SendBatch inner(pair.client);  // does nothing: a batch is open on this thread
    enet_peer_send(pair.toServer, kReliableChannel,
                   enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(pair.client);
    // The client's datagram left at once, while the server's batch is still open.
    ENetEvent event;
    bool arrived = false;
    for (int i = 0; i < 500 && !arrived; ++i) {
        if (enet_host_service(pair.server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            arrived = std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength) == message;
            enet_packet_destroy(event.packet);
        }
    }
    EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace vh::test
