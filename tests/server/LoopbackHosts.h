#pragma once
// A listening transport host on loopback and a client host connecting to it, for tests that
// service both by hand on their own thread.
#include <enet/enet.h>

#include "protocol/Protocol.h"
#include "protocol/Transport.h"

namespace vh::test {

struct LoopbackHosts {
    LoopbackHosts() {
        protocol::InitializeTransport();
        ENetAddress address = ServerAddress();
        server = enet_host_create(&address, 4, protocol::kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(server->socket, &bound);
        port = bound.port;
        client = enet_host_create(nullptr, 1, protocol::kChannelCount, 0, 0);
        address.port = port;
        toServer = enet_host_connect(client, &address, protocol::kChannelCount, 0);
    }
    ~LoopbackHosts() {
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }
    LoopbackHosts(const LoopbackHosts&) = delete;
    LoopbackHosts& operator=(const LoopbackHosts&) = delete;

    // The server's address (before it is bound: any free port on loopback).
    ENetAddress ServerAddress() const {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        return address;
    }

    ENetHost *server = nullptr, *client = nullptr;
    ENetPeer* toServer = nullptr;  // the client's connection
    uint16_t port = 0;
};

}  // namespace vh::test
