// Receive batches on two real transport hosts on loopback: a host that reads through a queue
// takes in many datagrams per system call, hands the transport each one once and in order, keeps
// what one service call left for the next, and never hands anything to a later socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
struct Connection : LoopbackHosts {
    Connection() {
        bool connected = false, accepted = false;
        ENetEvent event;
        for (int i = 0; i < 500 && !(connected && accepted); ++i) {
            if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (enet_host_service(server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) accepted = true;
        }
    }

    // `count` reliable messages numbered from `first`, each leaving in a datagram of its own.
    void SendEach(int first, int count) {
        for (int i = first; i < first + count; ++i) {
            enet_peer_send(toServer, kReliableChannel, enet_packet_create(&i, sizeof(i), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(client);
        }
    }

    // One service call of the server and the events it queued; the numbers of the messages.
    std::vector<int> ServiceServer() {
        std::vector<int> numbers;
        ENetEvent event;
        int result = enet_host_service(server, &event, 0);
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                int number = -1;
                if (event.packet->dataLength == sizeof(number)) std::memcpy(&number, event.packet->data, sizeof(number));
                numbers.push_back(number);
                enet_packet_destroy(event.packet);
            }
            result = enet_host_check_events(server, &event);
        }
        return numbers;
    }

    // Messages `first` to `first + 2 * half - 1` sent with a second client's handshake finishing
    // between the halves, then one service call of the server through `queue`: the transport
    // returns with the new connection before it reads the second half, which stays held.
    std::vector<int> ServiceCutShort(ReceiveQueue& queue, int first, int half) {
        ENetHost* late = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        ENetAddress address = ServerAddress();
        enet_host_connect(late, &address, kChannelCount, 0);
        enet_host_flush(late);
        ServiceServer();  // answers the connect
        SendEach(first, half);
        ENetEvent event;
        enet_host_service(late, &event, 0);  // takes the answer and owes its acknowledgement
        enet_host_flush(late);
        SendEach(first + half, half);
        ReceiveBatch reads(server, queue);
        std::vector<int> numbers = ServiceServer();
        enet_peer_reset(&late->peers[0]);
        enet_host_destroy(late);
        return numbers;
    }
};

std::vector<int> Range(int first, int count) {
    std::vector<int> numbers;
    for (int i = first; i < first + count; ++i) numbers.push_back(i);
    return numbers;
}

TEST(ReceiveBatch, ManyDatagramsArriveInEachSystemCallEveryOneOnceInOrder) {
    Connection link;
    ASSERT_NE(link.server->connectedPeers, 0u);
    ReceiveQueue queue;
    constexpr int kMessages = 200;  // within what the socket buffers and one service call reads
    link.server->totalReceivedPackets = 0;
    link.SendEach(0, kMessages);
    std::vector<int> numbers;
    {
        ReceiveBatch reads(link.server, queue);
        numbers = link.ServiceServer();
    }
    EXPECT_EQ(numbers, Range(0, kMessages));
    // Everything the transport read came through the queue, up to 64 datagrams a system call.
    EXPECT_EQ(queue.Totals().datagrams, link.server->totalReceivedPackets);
    EXPECT_GE(queue.Totals().datagrams, static_cast<uint64_t>(kMessages));
    EXPECT_LE(queue.Totals().calls, queue.Totals().datagrams / 64 + 2);
    EXPECT_EQ(queue.Held(), 0u);
}

TEST(ReceiveBatch, WhatOneServiceCallLeftHeldComesFirstInTheNext) {
    Connection link;
    ASSERT_NE(link.server->connectedPeers, 0u);
    ReceiveQueue queue;
    std::vector<int> numbers = link.ServiceCutShort(queue, 0, 30);
    EXPECT_EQ(numbers, Range(0, 30));
    EXPECT_EQ(queue.Held(), 30u);
    link.SendEach(60, 10);
    {
        ReceiveBatch reads(link.server, queue);
        std::vector<int> rest = link.ServiceServer();
        numbers.insert(numbers.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(numbers, Range(0, 70));
    // The wait before a pass does not wait while datagrams are held, however long it may wait.
    link.ServiceCutShort(queue, 100, 5);
    ASSERT_GT(queue.Held(), 0u);
    double lastPassAt = 0;
    WaitForPass(link.server, 60 * 60 * 1000, 60 * 60, lastPassAt, &queue);
    EXPECT_GT(queue.Held(), 0u);
}

// A datagram too long for the transport to read, from anyone, between two messages: it is dropped
// and the same service call hands out both messages, read through a batch or one at a time.
TEST(ReceiveBatch, ADatagramTooLongToReadIsDroppedAndTheServiceCallGoesOn) {
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "through a receive batch" : "one datagram at a time");
        Connection link;
        ASSERT_NE(link.server->connectedPeers, 0u);
        int raw = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(raw, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(link.port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<uint8_t> oversized(ENET_PROTOCOL_MAXIMUM_MTU + 1000, 0xAB);
        link.SendEach(1, 1);
        ASSERT_EQ(sendto(raw, oversized.data(), oversized.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
                  static_cast<ssize_t>(oversized.size()));
        link.SendEach(2, 1);
        close(raw);
        ReceiveQueue queue;
        std::optional<ReceiveBatch> reads;
        if (batched) reads.emplace(link.server, queue);
        EXPECT_EQ(link.ServiceServer(), Range(1, 2));
    }
}

TEST(ReceiveBatch, OnlyTheHostItWasOpenedForReadsThroughTheQueue) {
    Connection link;
    ASSERT_NE(link.server->connectedPeers, 0u);
    ReceiveQueue queue;
    link.SendEach(0, 10);
    std::vector<int> numbers;
    {
        ReceiveBatch reads(link.client, queue);
        ReceiveQueue other;
        ReceiveBatch inner(link.server, other);  // does nothing: a batch is open on this thread
        numbers = link.ServiceServer();
        EXPECT_EQ(other.Totals().calls, 0u);
    }
    EXPECT_EQ(numbers, Range(0, 10));
    EXPECT_EQ(queue.Totals().datagrams, 0u);
}

TEST(ReceiveBatch, WhatWasReadAheadGoesWithItsSocketSoThatALaterSocketOnTheSameDescriptorNeverGetsIt) {
    ReceiveQueue queue;
    Connection link;
    ASSERT_NE(link.server->connectedPeers, 0u);
    link.ServiceCutShort(queue, 0, 20);
    ASSERT_GT(queue.Held(), 0u);
    enet_host_destroy(link.server);
    link.server = nullptr;
    EXPECT_EQ(queue.Held(), 0u);
}

}  // namespace
}  // namespace vh::test
