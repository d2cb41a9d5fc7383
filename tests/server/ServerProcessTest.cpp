// The deployment executable: it serves on the port it is given and, on SIGINT or SIGTERM, tells
// its clients it is stopping and exits cleanly.
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/NetClient.h"
#include "server/ServerHost.h"
#include "tests/e2e/RoomServer.h"

namespace vh::test {
namespace {

TEST(ServerProcessTest, TheServerServesItsPortAndStopsCleanlyOnEitherSignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        e2e::Server server;
        std::optional<std::string> address = server.WaitFor("listening on ");
        ASSERT_TRUE(address) << server.text;
        auto endpoint = NetEndpoint::Parse(*address);
        ASSERT_TRUE(endpoint) << *address;
        NetSettings settings;
        // Only the port is taken from the address the server printed; the client dials loopback
        // whatever host was announced.
        settings.servers = {{"127.0.0.1", endpoint->port}};
        NetClient client(settings);
        client.onLog = [](std::string_view) {};
        DisconnectCause heard = DisconnectCause::None;
        client.onDisconnected = [&](DisconnectCause c) { heard = c; };
        // A room can be asked for only once the master connection is up, so the request waits in
        // this callback, set before Connect().
        client.onConnectedToMaster = [&] { client.CreateRoom(2, {}, {}); };
        client.Connect("1.6");
        // Gives up after 20000 rounds of at least 500 microseconds, so no sooner than 10 seconds,
        // and then returns the condition's last value.
        auto serviceUntil = [&](auto done) {
            for (int i = 0; i < 20000 && !done(); ++i) {
                client.Service(server::SteadySeconds());
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            return done();
        };
        ASSERT_TRUE(serviceUntil([&] { return client.InRoom(); }));

        // Stopping runs on its own thread because this one must keep servicing the client for it
        // to hear the disconnect. Until the join, checks are EXPECT: an ASSERT would return and
        // destroy a joinable thread, which terminates the process.
        std::thread stopper([&] { EXPECT_EQ(server.Stop(signal), 0); });
        EXPECT_TRUE(serviceUntil([&] { return heard != DisconnectCause::None; }));
        stopper.join();
        EXPECT_EQ(heard, DisconnectCause::ServerShutdown);
        EXPECT_TRUE(server.WaitFor("stopped")) << server.text;
    }
}

}  // namespace
}  // namespace vh::test
