// Acknowledgements kept past a send batch, on two real transport hosts on loopback: one that owes
// its peer nothing else waits for the next datagram to that peer and rides in it, or leaves at
// its deadline; those the connection itself waits on leave at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "protocol/Protocol.h"
#include "protocol/Transport.h"
#include "tests/server/LoopbackHosts.h"

namespace vh::test {
namespace {

using namespace protocol;

// Connected hosts: the server's passes run in send batches that keep acknowledgements in `kept`.
struct KeepingServer : LoopbackHosts {
    explicit KeepingServer(double holdSeconds) : kept(holdSeconds) {
        for (int i = 0; i < 500 && !(toClient && clientConnected); ++i) {
            ServiceClient();
            ServerPass();
        }
    }

    // One pass of the server, in a batch; `reply` may queue messages before the batch closes.
    template <class Reply = void (*)()>
    void ServerPass(Reply reply = [] {}) {
        SendBatch batch(server, &totals, &kept);
        ENetEvent event;
        int result = enet_host_service(server, &event, 0);
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            result = enet_host_check_events(server, &event);
        }
        reply();
        enet_host_flush(server);
    }

    // One service of the client, without batches; what it received.
    int ServiceClient() {
        int received = 0;
        ENetEvent event;
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(client->socket, &condition, 1);
        while (enet_host_service(client, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) clientConnected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) clientDisconnected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                ++received;
                enet_packet_destroy(event.packet);
            }
        }
        return received;
    }

    void ClientSends() {
        uint8_t message[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        enet_peer_send(toServer, kReliableChannel, enet_packet_create(message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    }
    // The client's reliable messages the server has not acknowledged yet.
    bool ClientAwaitsAcknowledgement() const { return !enet_list_empty(&toServer->sentReliableCommands); }

    HeldAcknowledgements kept;
    BatchTotals totals;
    ENetPeer* toClient = nullptr;
    bool clientConnected = false, clientDisconnected = false;
};

TEST(HeldAcknowledgements, AnAcknowledgementAloneWaitsForTheNextDatagramToItsPeerAndRidesInIt) {
    KeepingServer link(60);
    ASSERT_TRUE(link.toClient && link.clientConnected);
    link.ServiceClient();
    link.totals = {};
    link.ClientSends();
    link.ServerPass();
    EXPECT_EQ(link.kept.Held(), 1u);
    EXPECT_EQ(link.totals.kept, 1u);
    EXPECT_EQ(link.totals.datagrams, 0u) << "the acknowledgement left alone";
    link.ServiceClient();
    EXPECT_TRUE(link.ClientAwaitsAcknowledgement());

    link.ServerPass([&] {
        uint8_t reply[4] = {9, 9, 9, 9};
        enet_peer_send(link.toClient, kReliableChannel, enet_packet_create(reply, sizeof(reply), ENET_PACKET_FLAG_RELIABLE));
    });
    EXPECT_EQ(link.kept.Held(), 0u);
    EXPECT_EQ(link.totals.datagrams, 1u) << "the reply and the acknowledgement in one datagram";
    // At least the kept one rode; on a loaded machine the client may have resent its message
    // meanwhile, and the acknowledgement of the copy rides in the same datagram.
    EXPECT_GE(link.totals.merged, 1u);
    int received = 0;
    for (int i = 0; i < 200 && received == 0; ++i) received = link.ServiceClient();
    EXPECT_EQ(received, 1);
    EXPECT_FALSE(link.ClientAwaitsAcknowledgement());
}

TEST(HeldAcknowledgements, AnAcknowledgementWithNothingToRideInLeavesAtItsDeadline) {
    KeepingServer link(0.02);
    ASSERT_TRUE(link.toClient && link.clientConnected);
    link.ServiceClient();
    link.ClientSends();
    link.ServerPass();
    ASSERT_EQ(link.kept.Held(), 1u);
    // Passes that wait for traffic, as the room server's do: none comes, the deadline ends the wait.
    double lastPassAt = 0;
    for (int i = 0; i < 100 && link.kept.Held() > 0; ++i) {
        WaitForPass(link.server, 5000, 0, lastPassAt, nullptr, &link.kept);
        link.ServerPass();
    }
    EXPECT_EQ(link.kept.Held(), 0u);
    for (int i = 0; i < 200 && link.ClientAwaitsAcknowledgement(); ++i) link.ServiceClient();
    EXPECT_FALSE(link.ClientAwaitsAcknowledgement());
}

TEST(HeldAcknowledgements, ThoseOfManyPeersPastTheirDeadlineLeaveInTheNextBatchEachToItsPeer) {
    // Three clients' acknowledgements kept at once; the batch that sends them at their deadline
    // holds no datagram of its own and runs on a thread that has sent none before, so all it sends
    // is what it took back.
    KeepingServer link(0.02);
    ASSERT_TRUE(link.toClient && link.clientConnected);
    ENetAddress address = link.ServerAddress();
    std::vector<ENetHost*> others;
    std::vector<ENetPeer*> toServer{link.toServer};
    for (int i = 0; i < 2; ++i) {
        others.push_back(enet_host_create(nullptr, 1, kChannelCount, 0, 0));
        toServer.push_back(enet_host_connect(others.back(), &address, kChannelCount, 0));
    }
    auto serviceOthers = [&] {
        ENetEvent event;
        for (ENetHost* host : others)
            while (enet_host_service(host, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    };
    auto connected = [&] {
        for (ENetPeer* peer : toServer)
            if (peer->state != ENET_PEER_STATE_CONNECTED) return false;
        return true;
    };
    for (int i = 0; i < 500 && !connected(); ++i) {
        serviceOthers();
        link.ServiceClient();
        link.ServerPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(connected());
    // Nothing of the handshakes is kept any more.
    for (int i = 0; i < 100 && link.kept.Held() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link.ServerPass();
    }
    ASSERT_EQ(link.kept.Held(), 0u);

    uint8_t message[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (ENetPeer* peer : toServer) {
        enet_peer_send(peer, kReliableChannel, enet_packet_create(message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(peer->host);
    }
    for (int i = 0; i < 100 && link.kept.Held() < toServer.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        link.ServerPass();
    }
    ASSERT_EQ(link.kept.Held(), toServer.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::thread([&] { link.ServerPass(); }).join();
    EXPECT_EQ(link.kept.Held(), 0u);

    auto acknowledged = [](ENetPeer* peer) { return enet_list_empty(&peer->sentReliableCommands); };
    for (int i = 0; i < 200; ++i) {
        serviceOthers();
        link.ServiceClient();
        bool all = true;
        for (ENetPeer* peer : toServer) all = all && acknowledged(peer);
        if (all) break;
    }
    for (size_t i = 0; i < toServer.size(); ++i) EXPECT_TRUE(acknowledged(toServer[i])) << "client " << i;
    for (ENetHost* host : others) enet_host_destroy(host);
}

TEST(HeldAcknowledgements, TheAcknowledgementOfADisconnectLeavesAtOnce) {
    KeepingServer link(60);
    ASSERT_TRUE(link.toClient && link.clientConnected);
    enet_peer_disconnect(link.toServer, 0);
    enet_host_flush(link.client);
    for (int i = 0; i < 200 && !link.clientDisconnected; ++i) {
        link.ServerPass();
        EXPECT_EQ(link.kept.Held(), 0u);
        link.ServiceClient();
    }
    EXPECT_TRUE(link.clientDisconnected);
}

TEST(HeldAcknowledgements, WhatIsKeptGoesWithItsSocket) {
    KeepingServer link(60);
    ASSERT_TRUE(link.toClient && link.clientConnected);
    link.ClientSends();
    link.ServerPass();
    ASSERT_EQ(link.kept.Held(), 1u);
    enet_host_destroy(link.server);
    link.server = nullptr;
    EXPECT_EQ(link.kept.Held(), 0u);
}

}  // namespace
}  // namespace vh::test
