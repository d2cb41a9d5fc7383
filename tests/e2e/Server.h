#pragma once
// The real room server for end-to-end runs: vornhelm-server on a free port, stopped at the end.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace vh::e2e {

// vornhelm-server on a free port, stopped at the end.
class Server {
public:
    Server() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(VH_SERVER_BIN, VH_SERVER_BIN, "--port", "0", "--status-interval", "0", nullptr);
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
    }
    ~Server() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(output);
    }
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
};

}  // namespace vh::e2e
