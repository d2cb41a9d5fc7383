#pragma once
// A room server on this machine, started for a client that has no server configured. The
// client does not build one itself: whoever assembles the program hands in a starter
// (NetSettings::startLocalServer), so the engine links no server code.
#include <cstdint>
#include <functional>
#include <memory>

namespace vh {

class LocalServer {
public:
    virtual ~LocalServer() = default;
    // The loopback port it serves on.
    virtual uint16_t Port() const = 0;
};

// Binds 127.0.0.1:`port` (0: any free port) and serves until the handle is destroyed; nullptr
// when the port is taken (usually by another local server, which the client then uses).
using LocalServerStarter = std::function<std::unique_ptr<LocalServer>(uint16_t port)>;

}  // namespace vh
