#pragma once
// vornhelm-server on a free port for the online end-to-end tests, stopped at the end.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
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
    // Sends `signal` (SIGKILL: the server dies on the spot), waits for the process to end and
    // returns its exit status (-1 when a signal ended it).
    int Stop(int signal) {
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        stopped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Reads the output until it holds `expected`, and returns what follows it on that line; the
    // bound only keeps a broken server from hanging the test.
    std::optional<std::string> WaitFor(const std::string& expected) {
        for (int i = 0; i < 300; ++i) {
            size_t at = text.find(expected);
            size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) return text.substr(at + expected.size(), end - at - expected.size());
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return std::nullopt;
    }

    // "127.0.0.1:PORT" once the server says where it listens.
    std::optional<std::string> Address() {
        std::optional<std::string> listening = WaitFor("listening on ");
        size_t colon = listening ? listening->rfind(':') : std::string::npos;
        if (colon == std::string::npos) return std::nullopt;
        return "127.0.0.1" + listening->substr(colon);
    }

    // What the server has printed so far.
    std::string text;

private:
    pid_t pid = -1;
    int output = -1;
    bool stopped = false;
};

}  // namespace vh::e2e
