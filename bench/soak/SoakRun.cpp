/*
 * Runs a room server as a child process, loads it from one thread with many clients that join,
 * play and leave, and records the server's resident memory on the way. Run drives it all: each
 * pass steps every player through its phases, reads the server's output, then takes the samples
 * that are due. The client callbacks only set counters, times and flags in the Player and the
 * shared result or ask the client for its next move, and Step acts on the flags afterwards. Once
 * the load ends, Drain waits until the server's own status lines report no players and no peers,
 * and only then is the server stopped and its exit status judged.
 */
#include "bench/soak/SoakRun.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <thread>

#include <fmt/core.h>

#include "bench/ServerProcess.h"
#include "engine/net/NetClient.h"
#include "server/ServerHost.h"

namespace vh::soak {

using protocol::MatchmakingMode;
using protocol::Value;

namespace {

// The number that follows `label` in `text`, or -1.
long NumberAfter(const std::string& text, std::string_view label) {
    // Reads the digits right after the first match, so "players 12 peers 3" with the label
    // "players " gives 12. A label followed by something other than a digit gives -1, which keeps
    // it apart from a real 0.
    size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    at += label.size();
    size_t end = text.find_first_not_of("0123456789", at);
    return end == at ? -1 : std::stol(text.substr(at, end - at));
}

// vornhelm-server as a child process, its standard output and error on one pipe.
class ServerProcess {
public:
    // Port 0 lets the system pick a free port, which WaitForPort then learns from the output. All
    // clients come from the one loopback address, hence the high limit per address.
    ServerProcess(const SoakOptions& options)
        : process(options.serverBinary,
                  {{"--bind", "127.0.0.1", "--port", "0", "--status-interval", "1", "--max-per-address", "4095",
                    "--timeout-ms", std::to_string(options.serverTimeoutMs)},
                   // A sanitized server holds freed memory in a quarantine of up to 256 MB, on
                   // purpose: without it the memory measured is the server's own.
                   {{"ASAN_OPTIONS", WithoutQuarantine(std::getenv("ASAN_OPTIONS"))}},
                   true,
                   SIGKILL}) {}

    // Waits up to `seconds` for the line that names the port.
    int WaitForPort(double seconds) {
        // Reads in slices of 50 ms and searches all the startup text gathered so far, so it
        // doesn't matter how the output was split between reads. A result of 0 means that no port
        // was found.
        double until = server::SteadySeconds() + seconds;
        while (server::SteadySeconds() < until && process.Started()) {
            Read(nullptr, 50);
            if (uint16_t port = bench::ServerProcess::ListeningPort(startup)) return port;
        }
        return 0;
    }
    // Takes what the server printed: its status lines are kept, other lines (a sanitizer's
    // report, a crash) are passed on.
    void Read(std::ostream* echo = nullptr, int timeoutMs = 0) {
        process.Read(pending, timeoutMs);
        TakeLines(echo);
    }
    long RssKb() const { return static_cast<long>(process.ResidentBytes() / 1024); }
    // Stops it as an operator would; its exit status (a sanitized build reports leaks in it).
    int Stop(std::ostream& echo) {
        // The last output is collected in `pending` and echoed before the status is returned, so a
        // report printed at exit still reaches the log.
        int status = process.Stop(SIGTERM, &pending);
        TakeLines(&echo);
        return status;
    }
    bool Running() const { return process.Running(); }
    pid_t Pid() const { return process.Pid(); }

    std::string status;  // the last status line, without its prefix
    long statusLines = 0;

private:
    static std::string WithoutQuarantine(const char* asan) {
        // The option goes last because the sanitizer lets a later value override an earlier one:
        // "detect_leaks=1" becomes "detect_leaks=1:quarantine_size_mb=0". Null or empty input
        // gives the option alone, without a leading colon.
        return std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    }
    void TakeLines(std::ostream* echo) {
        // Only whole lines are taken; a tail without its newline stays in `pending` until a later
        // read completes it.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            // Stops collecting once 4096 characters are reached, so hours of status lines don't
            // pile up in this process.
            if (startup.size() < 4096) startup += line + "\n";
            if (line.starts_with("[server] rooms")) {
                // Skips the 9 characters of "[server] ", so the kept text starts at "rooms".
                status = line.substr(9);
                ++statusLines;
            } else if (!line.starts_with("[server]") && echo) {
                *echo << "server: " << line << "\n";
            }
        }
    }

    bench::ServerProcess process;
    std::string pending, startup;
};

// One player's client, from connecting to leaving, again and again.
struct Player {
    // The usual round is Idle, Connecting, InRoom, Leaving and back to Idle. A client that leaves
    // early or fails to connect goes from Connecting straight to Idle, and a vanishing one goes
    // from InRoom through Vanished.
    enum class Phase { Idle, Connecting, InRoom, Leaving, Vanished };
    std::unique_ptr<NetClient> net;
    Phase phase = Phase::Idle;
    // Starting anew destroys `net`, which must not happen while one of its own callbacks is
    // running.
    bool finished = false;  // the connection ended (handled outside the callbacks)
    bool vanish = false, leaveEarly = false;
    int object = 0, roomObject = 0;
    bool replaced = false;
    double leaveAt = 0, replaceAt = 0, nextShotAt = 0, nextStreamAt = 0, goneUntil = 0;
    int shots = 0;
};

class Soak {
public:
    Soak(const SoakOptions& options, std::ostream& out)
        : options(options), out(out), random(options.seed), server(options) {}

    SoakResult Run() {
        port = server.WaitForPort(20);
        if (port == 0) return Fail("the server did not start: " + options.serverBinary);
        // Sized once and not resized during the load, because the callbacks hold references to the
        // elements.
        players.resize(static_cast<size_t>(options.players));
        start = server::SteadySeconds();
        double nextSample = start + options.sampleSeconds;
        bool referenced = false;
        out << fmt::format("soak: {} clients in rooms of {}, server pid {} on port {}\n", options.players,
                           options.roomSize, server.Pid(), port);
        while (!Reached(options.seconds, options.joins)) {
            double now = server::SteadySeconds();
            for (Player& p : players) Step(p, now);
            server.Read(&out);
            if (!server.Running()) return Fail("the server stopped during the run");
            if (!referenced && Reached(options.referenceSeconds, options.referenceJoins)) {
                referenced = true;
                result.reference = Sample("reference");
            }
            if (now >= nextSample) {
                // Advances from the planned time rather than from `now`, so late passes don't
                // shift the later samples.
                nextSample += options.sampleSeconds;
                result.samples.push_back(Sample("sample"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!referenced) return Fail("the run ended before its reference sample");
        result.end = Sample("end");
        if (!Drain()) return Fail("the server still holds peers after every client left: " + server.status);
        result.drained = Sample("drained");
        int status = server.Stop(out);
        if (status != 0) return Fail(fmt::format("the server exited with status {}", status));
        result.ok = true;
        return result;
    }

private:
    SoakResult Fail(std::string why) {
        result.error = std::move(why);
        return result;
    }
    double Elapsed() const { return server::SteadySeconds() - start; }
    // A bound of 0 is switched off, and either bound is enough when both are given. With both at 0
    // this is never true.
    bool Reached(double seconds, long joins) const {
        return (seconds > 0 && Elapsed() >= seconds) || (joins > 0 && result.joins >= joins);
    }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

    SoakSample Sample(const char* what) {
        SoakSample s{Elapsed(), result.joins, server.RssKb(), server.status};
        // The log line shows the status up to its first " | ", or all of it if there is none; the
        // sample keeps the full text.
        out << fmt::format("soak {:>9} {:7.0f} s  joins {:7}  rss {:7} kB  | {}\n", what, s.seconds, s.joins, s.rssKb,
                           s.status.substr(0, s.status.find(" | ")));
        out.flush();
        return s;
    }

    void Begin(Player& p, double now) {
        NetSettings settings;
        settings.autoJoinLobby = false;
        settings.servers = {{"127.0.0.1", static_cast<uint16_t>(port)}};
        // Destroys the previous client and clears its flags; a leftover `finished` would send the
        // new one back to Idle at its first Step.
        p = Player{};
        p.net = std::make_unique<NetClient>(settings);
        p.vanish = Uniform(0, 1) < options.vanishShare;
        // Drawn only for clients that won't vanish, so with the default shares 0.9 × 0.05, or
        // 4.5%, leave early.
        p.leaveEarly = !p.vanish && Uniform(0, 1) < options.earlyLeaveShare;
        NetClient& net = *p.net;
        // The game type picks the version (each online scene has its own) and the matching key;
        // one client in ten asks for a key nobody else has and waits alone in its room.
        int typeGame = std::uniform_int_distribution<int>(0, 3)(random);
        // The counter makes each lone key new, such as SoakAlone1 and then SoakAlone2. The others
        // share keys like VornhelmTypeGame2SizeRoom3, so they can meet.
        std::string key = Uniform(0, 1) < 0.1 ? fmt::format("SoakAlone{}", ++loners)
                                              : fmt::format("VornhelmTypeGame{}SizeRoom{}", typeGame, options.roomSize);
        protocol::Properties properties{{key, Value{key}}};
        MatchmakingMode mode = Uniform(0, 1) < 0.5 ? MatchmakingMode::Serial : MatchmakingMode::Fill;
        net.onLog = [](std::string_view) {};
        net.onConnectedToMaster = [this, &p, &net, properties, mode] {
            if (p.leaveEarly) {
                ++result.earlyLeaves;
                net.Disconnect();
                return;
            }
            net.JoinRandomRoom(properties, options.roomSize, mode);
        };
        // Finding no room is normal for the first client with a key, so it isn't counted as a
        // refusal.
        net.onJoinRandomFailed = [this, &net, properties, key](protocol::RoomError) {
            net.CreateRoom(options.roomSize, properties, {key});
        };
        net.onCreateRoomFailed = [this, &net](protocol::RoomError) {
            ++result.refusals;
            net.Disconnect();
        };
        net.onJoinedRoom = [this, &p] {
            ++result.joins;
            p.phase = Player::Phase::InRoom;
            double now = server::SteadySeconds();
            // With the default of 4 seconds the stay is 2 to 6 seconds; a stay of 3 replaces the
            // object after 1.5.
            double stay = options.secondsInRoom * Uniform(0.5, 1.5);
            p.leaveAt = now + stay;
            p.replaceAt = now + stay / 2;
        };
        net.onFailedToConnect = [this, &p](DisconnectCause) {
            ++result.refusals;
            p.finished = true;
        };
        net.onDisconnected = [&p](DisconnectCause) { p.finished = true; };
        // Gives versions 1.6 to 1.9 for game types 0 to 3. The callbacks are set before this call
        // so that none is missed.
        net.Connect(fmt::format("1.{}", 6 + typeGame));
        p.phase = Player::Phase::Connecting;
        (void)now;
    }

    void Play(Player& p, double now) {
        NetClient& net = *p.net;
        if (!net.InRoom()) return;
        // An object number of 0 means none, so a spawn that returned 0 is tried again on the next
        // pass. `replaced` limits the planned exchange to one per stay.
        if (p.object == 0 || (!p.replaced && now >= p.replaceAt)) {
            if (p.object != 0) {
                net.Destroy(p.object);
                p.replaced = true;
            }
            p.object = net.Spawn("Gameplay2/Gameplay2Player1", {0, 1, 2}, {0, 0, 0, 1}, false);
            net.Rpc(p.object, "SetIDStartPositionAndSkin", {int32_t{net.ActorNumber()}, Value{std::string("Soak")}},
                    true);
        }
        // The room's creator lays a room object with a kept call, as a master lays the course.
        if (p.roomObject == 0 && net.IsMasterClient() && net.PlayerCount() == 1) {
            p.roomObject = net.Spawn("Gameplay2/RoadPiece", {0, 0, 5}, {0, 0, 0, 1}, true);
            if (p.roomObject) net.Rpc(p.roomObject, "SetPlace", {int32_t{1}}, true);
        }
        if (now >= p.nextShotAt) {
            // Counted from `now`, so a late pass sends one shot and not a burst to catch up.
            p.nextShotAt = now + 0.1;
            net.Rpc(p.object, "Shot", {float{static_cast<float>(p.shots++)}}, false);
        }
        if (now >= p.nextStreamAt) {
            p.nextStreamAt = now + 0.05;
            float t = static_cast<float>(now - start);
            net.Stream(p.object, {Value{t}, Value{t * 2}, Value{t * 3}, Value{0.f}, Value{0.f}, Value{1.f}});
        }
        if (now < p.leaveAt) return;
        if (p.vanish) {
            // Silent from now on: no more reads, no acknowledgements, no goodbye.
            ++result.vanished;
            p.phase = Player::Phase::Vanished;
            // Twice the server's timeout plus a second, 5 seconds at the default 2000 ms. Until
            // then the old client object is kept but not serviced.
            p.goneUntil = now + options.serverTimeoutMs / 1000.0 * 2 + 1;
            return;
        }
        ++result.goodbyes;
        net.Disconnect();
        // Step goes on servicing the client until onDisconnected sets `finished`.
        p.phase = Player::Phase::Leaving;
    }

    void Step(Player& p, double now) {
        switch (p.phase) {
            case Player::Phase::Idle: return Begin(p, now);
            case Player::Phase::Vanished:
                if (now >= p.goneUntil) p.phase = Player::Phase::Idle;
                return;
            default: break;
        }
        p.net->Service(now);
        if (p.finished) {
            p.phase = Player::Phase::Idle;
            return;
        }
        if (p.phase == Player::Phase::InRoom) Play(p, now);
    }

    // Every client leaves; the server should drop the last of them within its timeout.
    bool Drain() {
        // Vanished clients are left out here and in the loop below, so they stay silent and the
        // server has to drop them by its timeout.
        for (Player& p : players)
            if (p.net && p.phase != Player::Phase::Vanished) p.net->Disconnect();
        // At the default timeout of 2000 ms this allows 6 + 10 = 16 seconds.
        double until = server::SteadySeconds() + options.serverTimeoutMs / 1000.0 * 3 + 10;
        long linesAtStart = server.statusLines;
        auto noPeers = [&] {
            return NumberAfter(server.status, "players ") == 0 && NumberAfter(server.status, "peers ") == 0;
        };
        while (server::SteadySeconds() < until) {
            double now = server::SteadySeconds();
            for (Player& p : players)
                if (p.net && p.phase != Player::Phase::Vanished) p.net->Service(now);
            server.Read(&out);
            // Asks for two new status lines, since the first may have been written before the
            // clients left.
            if (server.statusLines > linesAtStart + 1 && noPeers()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        players.clear();
        return noPeers();
    }

    const SoakOptions& options;
    std::ostream& out;
    std::mt19937 random;
    // Declared before `players`, so the clients are destroyed before the server process object.
    ServerProcess server;
    int port = 0;
    double start = 0;
    long loners = 0;
    std::vector<Player> players;
    SoakResult result;
};

}  // namespace

double SoakResult::GrowthPercent() const {
    // Avoids a division by zero when there is no reference. Otherwise 1000 kB growing to 1100 kB
    // gives 10, and shrinking memory gives a negative figure.
    if (reference.rssKb <= 0) return 0;
    return 100.0 * static_cast<double>(end.rssKb - reference.rssKb) / static_cast<double>(reference.rssKb);
}

SoakResult RunSoak(const SoakOptions& options, std::ostream& out) { return Soak(options, out).Run(); }

void PrintFigures(const SoakResult& r, std::ostream& out) {
    out << fmt::format("figure soak_joins {}\n", r.joins);
    out << fmt::format("figure soak_vanished {}\n", r.vanished);
    out << fmt::format("figure soak_rss_reference_kb {}\n", r.reference.rssKb);
    out << fmt::format("figure soak_rss_end_kb {}\n", r.end.rssKb);
    out << fmt::format("figure soak_rss_drained_kb {}\n", r.drained.rssKb);
    out << fmt::format("figure soak_rss_growth_percent {:.2f}\n", r.GrowthPercent());
}

}  // namespace vh::soak
