/*
 * Starts a ServerHost on a loopback port and runs it on a thread that the destructor stops and
 * joins.
 */
#include "server/EmbeddedServer.h"

namespace vh::server {

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(uint16_t port, ServerSettings settings) {
    settings = settings.ForLoopback();
    settings.port = port;
    settings.statusIntervalSeconds = 0;
    std::unique_ptr<EmbeddedServer> server(new EmbeddedServer(settings));
    if (!server->host.Start()) return nullptr;
    server->port = server->host.Port();
    // The port is read before the thread starts; from then on the thread uses the host.
    server->thread = std::thread([s = server.get()] { s->host.Run(s->stop); });
    return server;
}

EmbeddedServer::~EmbeddedServer() {
    stop = true;
    if (thread.joinable()) thread.join();
}

}  // namespace vh::server
