#pragma once
// A room server inside a game process: the same ServerHost on a localhost port, run on a thread
// of its own until the object is destroyed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "server/ServerHost.h"

namespace vh::server {

class EmbeddedServer {
public:
    // Binds 127.0.0.1:`port` (0: any free port) and starts serving; nullptr when the port is
    // taken (usually by another embedded or real server, which a client can use instead).
    static std::unique_ptr<EmbeddedServer> Start(uint16_t port, ServerSettings settings = {});
    ~EmbeddedServer();

    uint16_t Port() const { return port; }

private:
    explicit EmbeddedServer(const ServerSettings& settings) : host(settings) {}

    ServerHost host;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace vh::server
