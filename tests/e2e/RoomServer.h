#pragma once
// vornhelm-server on a free port for the online end-to-end tests, stopped at the end.
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/ServerProcess.h"

namespace vh::e2e {

class Server {
public:
    // `extra`: further options, such as a larger --max-per-address for many local clients;
    // `port` 0: any free port.
    explicit Server(std::vector<std::string> extra = {}, int port = 0)
        : process(VH_SERVER_BIN, {Arguments(std::move(extra), port), {}, false}) {
        EXPECT_TRUE(process.Started());
    }
    // Sends `signal` (SIGKILL: the server dies on the spot), waits for the process to end and
    // returns its exit status (-1 when a signal ended it).
    int Stop(int signal) {
        int status = process.Stop(signal, &text);
        return status >= 128 ? -1 : status;
    }

    // Reads the output until it holds `expected`, and returns what follows it on that line; the
    // bound only keeps a broken server from hanging the test.
    std::optional<std::string> WaitFor(const std::string& expected) {
        for (int i = 0; i < 300; ++i) {
            size_t at = text.find(expected);
            size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) return text.substr(at + expected.size(), end - at - expected.size());
            if (!process.Read(text, 100)) break;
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
    static std::vector<std::string> Arguments(std::vector<std::string> extra, int port) {
        std::vector<std::string> args = {"--port", std::to_string(port), "--status-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    bench::ServerProcess process;
};

}  // namespace vh::e2e
