// The deployment executable: it serves on the port it is given and, on SIGINT or SIGTERM, tells
// its clients it is stopping and exits cleanly.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/NetClient.h"
#include "server/ServerHost.h"

namespace vh::test {
namespace {

// vornhelm-server with its standard output on a pipe.
class ServerProcess {
public:
    ServerProcess() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(VH_SERVER_BINARY, VH_SERVER_BINARY, "--port", "0", "--status-interval", "0", nullptr);
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
    }
    ~ServerProcess() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(output);
    }

    // Reads the output until it holds `expected`, and returns what follows it on that line; the
    // bound only keeps a broken server from hanging the test.
    std::optional<std::string> WaitFor(const std::string& expected) {
        for (int i = 0; i < 200; ++i) {
            size_t at = text.find(expected);
            size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) return text.substr(at + expected.size(), end - at - expected.size());
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(output, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
        }
        return std::nullopt;
    }
    int Stop(int signal) {
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    std::string text;

private:
    int output = -1;
    bool exited = false;
};

TEST(ServerProcessTest, TheServerServesItsPortAndStopsCleanlyOnEitherSignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        ServerProcess server;
        std::optional<std::string> address = server.WaitFor("listening on ");
        ASSERT_TRUE(address) << server.text;
        auto endpoint = NetEndpoint::Parse(*address);
        ASSERT_TRUE(endpoint) << *address;
        NetSettings settings;
        settings.servers = {{"127.0.0.1", endpoint->port}};
        NetClient client(settings);
        client.onLog = [](std::string_view) {};
        DisconnectCause heard = DisconnectCause::None;
        client.onDisconnected = [&](DisconnectCause c) { heard = c; };
        client.onConnectedToMaster = [&] { client.CreateRoom(2, {}, {}); };
        client.Connect("1.6");
        auto serviceUntil = [&](auto done) {
            for (int i = 0; i < 20000 && !done(); ++i) {
                client.Service(server::SteadySeconds());
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            return done();
        };
        ASSERT_TRUE(serviceUntil([&] { return client.InRoom(); }));

        std::thread stopper([&] { EXPECT_EQ(server.Stop(signal), 0); });
        EXPECT_TRUE(serviceUntil([&] { return heard != DisconnectCause::None; }));
        stopper.join();
        EXPECT_EQ(heard, DisconnectCause::ServerShutdown);
        EXPECT_TRUE(server.WaitFor("stopped")) << server.text;
    }
}

}  // namespace
}  // namespace vh::test
