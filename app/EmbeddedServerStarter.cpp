/*
 * Wraps an embedded server in the LocalServer interface, so whoever holds the returned pointer
 * owns the server with it.
 */
#include "app/EmbeddedServerStarter.h"

#include "server/EmbeddedServer.h"

namespace vh {

namespace {

class EmbeddedLocalServer final : public LocalServer {
public:
    explicit EmbeddedLocalServer(std::unique_ptr<server::EmbeddedServer> server) : server(std::move(server)) {}
    uint16_t Port() const override { return server->Port(); }

private:
    std::unique_ptr<server::EmbeddedServer> server;
};

}  // namespace

LocalServerStarter EmbeddedServerStarter() {
    return [](uint16_t port) -> std::unique_ptr<LocalServer> {
        auto server = server::EmbeddedServer::Start(port);
        // A failed start comes back as null, so callers must check before asking for the port.
        if (!server) return nullptr;
        return std::make_unique<EmbeddedLocalServer>(std::move(server));
    };
}

}  // namespace vh
