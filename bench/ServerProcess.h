#pragma once
// vornhelm-server in a child process of its own, for the benches, the soak run and the end-to-end
// tests: what it prints arrives on one pipe, its CPU time and memory are read from /proc, and it
// is stopped by a signal (at the latest when this object goes) while its output is still read,
// so that a server with a full pipe cannot hang its own exit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::bench {

class ServerProcess {
public:
    struct Options {
        std::vector<std::string> args;                                 // after the binary's path
        std::vector<std::pair<std::string, std::string>> environment;  // set in the child only
        bool errorsToo = true;        // standard error on the pipe as well as standard output
        int stopSignal = SIGTERM;     // what the destructor sends a server still running
    };

    ServerProcess(const std::string& binary, Options options) : stopSignal(options.stopSignal) {
        std::vector<std::string> args{binary};
        args.insert(args.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (options.errorsToo) dup2(fds[1], STDERR_FILENO);
            for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
        if (pid < 0) {
            close(output);
            output = -1;
        }
    }
    ~ServerProcess() {
        if (Started() && !stopped) {
            std::string ignored;
            Stop(stopSignal, &ignored);
        }
        if (output >= 0) close(output);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return pid > 0 && output >= 0; }
    bool Running() const { return Started() && !stopped && waitpid(pid, nullptr, WNOHANG) == 0; }
    pid_t Pid() const { return pid; }

    // Appends what the server printed to `into`, waiting up to `timeoutMs` for the first of it;
    // false once its output has ended.
    bool Read(std::string& into, int timeoutMs) {
        if (output < 0) return false;
        pollfd p{output, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0) {
            char buffer[4096];
            ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) return false;
            into.append(buffer, static_cast<size_t>(n));
            timeoutMs = 0;
        }
        return true;
    }

    // Sends `signal` and waits for the process to end, reading its output into `into` meanwhile;
    // its exit status, or 128 + the signal that ended it.
    int Stop(int signal, std::string* into) {
        if (!Started() || stopped) return -1;
        kill(pid, signal);
        int status = 0;
        std::string discarded;
        while (waitpid(pid, &status, WNOHANG) == 0) Read(into ? *into : discarded, 10);
        Read(into ? *into : discarded, 0);
        stopped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The port of the first "listening on HOST:PORT" line in `text`, 0 until a whole one is there.
    static uint16_t ListeningPort(std::string_view text) {
        size_t at = text.find("listening on ");
        size_t colon = at == std::string_view::npos ? at : text.find(':', at);
        size_t end = colon == std::string_view::npos ? colon : text.find_first_not_of("0123456789", colon + 1);
        if (end == std::string_view::npos || end == colon + 1) return 0;
        return static_cast<uint16_t>(std::atoi(std::string(text.substr(colon + 1, end - colon - 1)).c_str()));
    }

    // User and system CPU seconds since the start.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        size_t close = all.rfind(')');  // the command name may hold spaces
        if (close == std::string::npos) return 0;
        std::istringstream fields(all.substr(close + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
        double user = 0, system = 0;
        fields >> user >> system;
        return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Resident memory in bytes.
    double ResidentBytes() const {
        std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
        double size = 0, resident = 0;
        statm >> size >> resident;
        return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
    }

private:
    pid_t pid = -1;
    int output = -1;
    int stopSignal;
    bool stopped = false;
};

}  // namespace vh::bench
