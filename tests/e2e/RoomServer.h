#pragma once
// vornhelm-server on a free port for the online end-to-end tests, stopped at the end.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::e2e {

class Server {
public:
    // `extra`: further options, such as a larger --max-per-address for many local clients;
    // `port` 0: any free port.
    explicit Server(std::vector<std::string> extra = {}, int port = 0) {
        std::vector<std::string> args = {VH_SERVER_BIN, "--port", std::to_string(port), "--status-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(VH_SERVER_BIN, argv.data());
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
    }
    ~Server() {
        if (!stopped) Stop(SIGTERM);
        close(output);
    }
    // Sends `signal` (SIGKILL: the server dies on the spot) and waits for the process to end.
    void Stop(int signal) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        stopped = true;
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // "127.0.0.1:PORT" once the server says where it listens; the bound keeps a broken server
    // from hanging the test.
    std::optional<std::string> Address() {
        static const std::regex listening(R"(listening on [^:\s]+:(\d+))");
        std::string text;
        for (int i = 0; i < 300; ++i) {
            std::smatch m;
            if (std::regex_search(text, m, listening)) return "127.0.0.1:" + m[1].str();
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return std::nullopt;
    }

private:
    pid_t pid = -1;
    int output = -1;
    bool stopped = false;
};

}  // namespace vh::e2e
