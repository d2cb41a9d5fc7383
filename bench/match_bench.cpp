// Full bot matches on one room server. Every player is a headless game (the real client library
// and game code, its bot playing) in this one load process, its frames paced to the wall clock as
// a player's device runs them; the room server is vornhelm-server in its own process, measured
// from outside. For rooms of 2 and then of 6, many rooms play at once, each from the players'
// arrival through matchmaking and the match to its end and the players' leaving; then
// - the server's CPU time per match, net of what it spends idle (measured before the matches),
//   gives the matches per second one server core holds, and with the players' time on the server
//   (arrival to leaving) the players that rate means at once;
// - two probe clients in a room of their own send time-stamped calls through the server beside
//   the matches: the relay latency under the matches' traffic against the idle server's;
// - the server's resident memory at its peak over its idle size, per room.
// The game type is "SURVIVAL" (its matches end within their 90-second clock).
// It ends with `figure NAME VALUE` lines.
//
// match_bench [--rooms2 N] [--rooms6 N] [--threads N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/BotApp.h"
#include "bench/ServerProcess.h"
#include "engine/net/NetClient.h"
#include "engine/net/NetService.h"
#include "game/match/GameManager.h"

namespace {

using namespace vh;
using Clock = std::chrono::steady_clock;

double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
int32_t Micros() {
    static const auto start = Clock::now();
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

double Percentile(std::vector<int32_t> values, double q) {
    if (values.empty()) return 0;
    auto it = values.begin() + static_cast<long>(q * (values.size() - 1));
    std::nth_element(values.begin(), it, values.end());
    return *it / 1000.0;
}

// vornhelm-server in a process of its own on a free loopback port, its CPU time and memory read
// from /proc, its status line (once a second) from its output.
class ServerProcess {
public:
    ServerProcess()
        : process(VH_SERVER_BIN,
                  {// Every player of the load comes from this machine's one address.
                   {"--bind", "127.0.0.1", "--port", "0", "--max-players", "4000", "--max-per-address", "4095",
                    "--status-interval", "1"},
                   // The heap grows by what it holds, page by page, so that its resident size tells
                   // the rooms' memory (by default it grows in steps of 128 KiB).
                   {{"MALLOC_TOP_PAD_", "0"}}}) {
        for (int i = 0; i < 100 && port == 0 && process.Started(); ++i) {
            ReadOutput(100);
            port = bench::ServerProcess::ListeningPort(text);
        }
    }

    uint16_t port = 0;

    double CpuSeconds() const { return process.CpuSeconds(); }
    double ResidentBytes() const { return process.ResidentBytes(); }
    // Reads what the server printed, waiting up to `timeoutMs` for the first of it.
    void ReadOutput(int timeoutMs) { process.Read(text, timeoutMs); }
    // The counters of the last status line (malformed, refused, over-rate, kicked, joins refused)
    // and the kinds of refusal the log names ("Rpc: UnknownObject").
    std::string Refusals() {
        ReadOutput(0);
        static const std::regex counters(R"(malformed \d+ refused \d+ over-rate \d+ kicked \d+ joins-refused \d+)");
        static const std::regex kind(R"(refused (\w+: \w+))");
        std::string last;
        for (std::sregex_iterator it(text.begin(), text.end(), counters), end; it != end; ++it) last = it->str();
        std::set<std::string> kinds;
        for (std::sregex_iterator it(text.begin(), text.end(), kind), end; it != end; ++it) kinds.insert((*it)[1].str());
        for (const std::string& k : kinds) last += (&k == &*kinds.begin() ? " (" : ", ") + k;
        return kinds.empty() ? last : last + ")";
    }
    // The messages the server received per second, over the status lines since `from` (an offset
    // into its output), averaged.
    double MessagesInPerSecond(size_t from) {
        ReadOutput(0);
        static const std::regex in(R"(\| in (\d+) msg/s)");
        double sum = 0;
        int n = 0;
        for (std::sregex_iterator it(text.begin() + static_cast<long>(std::min(from, text.size())), text.end(), in), end;
             it != end; ++it, ++n)
            sum += std::stod((*it)[1].str());
        return n ? sum / n : 0;
    }
    size_t OutputSize() {
        ReadOutput(0);
        return text.size();
    }

private:
    bench::ServerProcess process;
    std::string text;
};

// Two clients in a room of their own: the first sends a time-stamped call every 20 ms through the
// server to the second, which keeps the delays while `recording` is set.
class RelayProbe {
public:
    explicit RelayProbe(uint16_t port) {
        NetSettings settings;
        settings.servers = {{"127.0.0.1", port}};
        sender = std::make_unique<NetClient>(settings);
        receiver = std::make_unique<NetClient>(settings);
        // Each call leaves at the next service, not at a game's send rate.
        sender->SetSendRate(10000);
        receiver->SetSendRate(10000);
        const protocol::Properties room = {{"probe", protocol::Value{1}}};
        sender->onConnectedToMaster = [this, room] { sender->CreateRoom(2, room, {"probe"}); };
        sender->onJoinedRoom = [this] {
            objectId = sender->Spawn("Probe", {0, 0, 0}, {0, 0, 0, 1}, false);
            receiver->Connect("bench-probe");
        };
        receiver->onConnectedToMaster = [this, room] { receiver->JoinRandomRoom(room, 2, MatchmakingMode::Fill); };
        receiver->onJoinedRoom = [this] { ready = true; };
        receiver->onRpc = [this](const protocol::Rpc& call) {
            if (!recording || call.args.empty()) return;
            if (const int32_t* sentAt = std::get_if<int32_t>(&call.args[0])) {
                std::lock_guard lock(mutex);
                delays.push_back(Micros() - *sentAt);
            }
        };
        sender->Connect("bench-probe");
        thread = std::thread([this] { Run(); });
    }
    ~RelayProbe() {
        stop = true;
        thread.join();
    }

    bool Ready() const { return ready; }
    // Keeps the delays of the calls that arrive while on; Clear forgets those kept.
    void Record(bool on) { recording = on; }
    void Clear() {
        std::lock_guard lock(mutex);
        delays.clear();
    }
    // The delays kept, in microseconds.
    std::vector<int32_t> Delays() {
        std::lock_guard lock(mutex);
        return delays;
    }

private:
    void Run() {
        double nextSend = 0;
        while (!stop) {
            double now = Seconds();
            if (ready && now >= nextSend) {
                sender->Rpc(objectId, "Probe", {protocol::Value{Micros()}}, false);
                nextSend = now + 0.02;
            }
            sender->Service(now);
            receiver->Service(now);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::unique_ptr<NetClient> sender, receiver;
    int objectId = 0;
    std::atomic<bool> ready{false}, recording{false}, stop{false};
    std::mutex mutex;
    std::vector<int32_t> delays;
    std::thread thread;
};

// One player of the load: a headless game with its bot, from its arrival to its leaving.
struct Player {
    std::unique_ptr<App> app;
    double nextFrameAt = 0;
    double arrivedAt = 0, joinedAt = 0, fullAt = 0, endedAt = 0, leftAt = 0;
    std::string room;
    bool leaving = false, done = false, stuck = false;
};

struct Batch {
    int size = 2;
    int rooms = 0;
    int threads = 1;
};

struct Outcome {
    int matches = 0, stuckPlayers = 0, unplacedPlayers = 0;
    double wallSeconds = 0, serverCpuSeconds = 0, netCpuSeconds = 0;
    double meanMatchSeconds = 0, meanSessionSeconds = 0, meanJoinSeconds = 0;
    double lateFrameShare = 0;  // frames the load ran over a frame's time late
    double peakBytes = 0;
    double messagesInPerSecond = 0;
    double busySeconds = 0;  // with three quarters of the players or more on the server
    double idleCpuPerSecond = 0, idleBytes = 0;
    std::vector<int32_t> idleDelays, delays;  // the probe's, microseconds
    std::string refusals;
};

// Every player of a batch, stepped by the load threads; players arrive one at a time, each once
// the one before is in a room, so that the server fills one room after another.
class Load {
public:
    Load(const Batch& batch, uint16_t port) : batch(batch), port(port), players(batch.rooms * batch.size) {}

    void Run() {
        std::vector<std::thread> threads;
        for (int t = 0; t < batch.threads; ++t) threads.emplace_back([this, t] { RunThread(t); });
        for (auto& t : threads) t.join();
    }

    bool AllDone() const { return doneCount >= static_cast<int>(players.size()); }
    // Players on the server: arrived and not yet left.
    int Live() const { return arrivedCount - doneCount; }
    const std::vector<Player>& Players() const { return players; }
    double LateShare() const { return frames ? static_cast<double>(lateFrames) / frames : 0; }

private:
    static constexpr double kFrame = 1.0 / 60;
    // A match that has not ended by then is given up.
    static constexpr double kGiveUpSeconds = 240;
    // The end routine places and rates the player, then the players leave as they would.
    static constexpr double kStayAfterEnd = 1.5;

    void Arrive(Player& p) {
        p.app = bench::MakeBotApp(GameType::Survival);
        App& app = *p.app;
        NetSettings net;
        net.servers = {{"127.0.0.1", port}};
        app.Service<NetService>().Configure(net);
        app.store().SetInt(Keys::SizeRoom, batch.size);
        app.store().SetString(Keys::NamePlayer, "P" + std::to_string(&p - players.data()));
        app.store().SetInt(Keys::Elo, 1000);
        app.store().SetString(Keys::FirstElo, Keys::Ok);
        app.LoadScene(OnlineScene(GameType::Survival));
        p.arrivedAt = p.nextFrameAt = Seconds();
        ++arrivedCount;
    }

    // One frame of a player, and what it went through in it.
    void Step(Player& p, int index) {
        App& app = *p.app;
        app.Step();
        app.MakeCurrent();
        NetClient& client = app.Service<NetService>().client();
        double now = Seconds();
        if (index == nextArrival && (client.InRoom() || now - p.arrivedAt > 10)) ++nextArrival;
        if (client.InRoom()) p.room = client.RoomName();
        if (p.joinedAt == 0 && client.InRoom()) p.joinedAt = now;
        auto& manager = GameManager::Instance();
        auto state = manager ? manager->statusGame : GameManager::StatusGame::Nothing;
        if (p.fullAt == 0 && state >= GameManager::StatusGame::Start) p.fullAt = now;
        if (p.endedAt == 0 && state == GameManager::StatusGame::End) p.endedAt = now;
        if (!p.leaving && ((p.endedAt > 0 && now - p.endedAt > kStayAfterEnd) || now - p.arrivedAt > kGiveUpSeconds)) {
            p.stuck = p.endedAt == 0;
            p.leaving = true;
            app.Quit();
        }
        if (p.leaving && (client.State() == ConnectionState::Disconnected || now - p.arrivedAt > kGiveUpSeconds + 5)) {
            p.leftAt = now;
            p.app.reset();
            p.done = true;
            ++doneCount;
        }
    }

    void RunThread(int t) {
        while (!AllDone()) {
            double now = Seconds();
            double next = now + 0.005;
            for (int i = t; i < static_cast<int>(players.size()); i += batch.threads) {
                Player& p = players[i];
                if (p.done) continue;
                if (!p.app) {
                    if (i == nextArrival) Arrive(p);
                    continue;
                }
                if (now >= p.nextFrameAt) {
                    // A frame run more than a frame's time after it was due is late: the load
                    // could not keep that player in real time.
                    if (now - p.nextFrameAt > kFrame) ++lateFrames;
                    Step(p, i);
                    ++frames;
                    p.nextFrameAt += kFrame;
                    // Fallen behind: no catching up, as the game's own loop does.
                    if (now - p.nextFrameAt > 0.25) p.nextFrameAt = now;
                }
                if (p.app) next = std::min(next, p.nextFrameAt);
            }
            double wait = next - Seconds();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }

    Batch batch;
    uint16_t port;
    std::vector<Player> players;
    std::atomic<int> nextArrival{0}, arrivedCount{0}, doneCount{0};
    std::atomic<long> frames{0}, lateFrames{0};
};

// A batch on a server of its own: first the idle server (its CPU time, the probe's delays
// through it and its memory), then the matches.
std::optional<Outcome> Play(const Batch& batch) {
    ServerProcess server;
    if (server.port == 0) {
        std::fprintf(stderr, "match_bench: vornhelm-server did not start\n");
        return std::nullopt;
    }
    RelayProbe probe(server.port);
    for (int i = 0; i < 500 && !probe.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!probe.Ready()) {
        std::fprintf(stderr, "match_bench: the probe clients found no room\n");
        return std::nullopt;
    }
    Outcome o;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idleSeconds = 3;
    double cpu0 = server.CpuSeconds(), idleBytes = server.ResidentBytes();
    probe.Record(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    probe.Record(false);
    o.idleDelays = probe.Delays();
    probe.Clear();
    o.idleCpuPerSecond = (server.CpuSeconds() - cpu0) / idleSeconds;
    o.idleBytes = idleBytes;

    size_t statusFrom = server.OutputSize();
    double cpuBefore = server.CpuSeconds(), start = Seconds();
    Load load(batch, server.port);
    std::thread players([&] { load.Run(); });
    // The relay delays while at least three quarters of the players are on the server (the
    // first rooms may end before the last players have arrived), and the server's memory at its
    // largest.
    const int everyone = batch.rooms * batch.size;
    while (!load.AllDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        o.peakBytes = std::max(o.peakBytes, server.ResidentBytes() - idleBytes);
        bool busy = load.Live() * 4 >= everyone * 3;
        probe.Record(busy);
        if (busy) o.busySeconds += 0.25;
        server.ReadOutput(0);
    }
    players.join();
    probe.Record(false);
    o.wallSeconds = Seconds() - start;
    o.serverCpuSeconds = server.CpuSeconds() - cpuBefore;
    o.netCpuSeconds = std::max(1e-9, o.serverCpuSeconds - o.idleCpuPerSecond * o.wallSeconds);
    o.delays = probe.Delays();
    o.refusals = server.Refusals();
    o.messagesInPerSecond = server.MessagesInPerSecond(statusFrom);
    o.lateFrameShare = load.LateShare();

    // A match counts when every player of its room reached the end.
    std::map<std::string, std::vector<const Player*>> rooms;
    double sessions = 0, joins = 0;
    for (const Player& p : load.Players()) {
        rooms[p.room].push_back(&p);
        sessions += p.leftAt - p.arrivedAt;
        joins += p.joinedAt > 0 ? p.joinedAt - p.arrivedAt : 0;
        o.stuckPlayers += p.stuck;
    }
    o.meanSessionSeconds = sessions / load.Players().size();
    o.meanJoinSeconds = joins / load.Players().size();
    double matchSeconds = 0;
    for (auto& [name, members] : rooms) {
        bool ended = !name.empty() && static_cast<int>(members.size()) == batch.size &&
                     std::all_of(members.begin(), members.end(), [](const Player* p) { return p->endedAt > 0; });
        if (!ended) {
            o.unplacedPlayers += static_cast<int>(members.size());
            continue;
        }
        ++o.matches;
        double full = 0, end = 0;
        for (const Player* p : members) full = std::max(full, p->fullAt), end = std::max(end, p->endedAt);
        matchSeconds += end - full;
    }
    o.meanMatchSeconds = o.matches ? matchSeconds / o.matches : 0;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    int rooms2 = 40, rooms6 = 12, threads = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (flag == "--rooms2") rooms2 = std::max(1, value);
        if (flag == "--rooms6") rooms6 = std::max(1, value);
        if (flag == "--threads") threads = std::max(1, value);
    }
    std::printf("Full \"SURVIVAL\" bot matches on one vornhelm-server process, %d load threads pacing every game\n"
                "to the wall clock. The machine is shared: other work runs beside this bench.\n\n",
                threads);
    std::vector<std::pair<std::string, double>> figures;
    for (auto [size, rooms] : {std::pair{2, rooms2}, std::pair{6, rooms6}}) {
        std::optional<Outcome> played = Play({size, rooms, threads});
        if (!played) return 1;
        const Outcome& o = *played;
        double idleP99 = Percentile(o.idleDelays, 0.99);
        double p50 = Percentile(o.delays, 0.5), p99 = Percentile(o.delays, 0.99);
        double perCore = o.matches / o.netCpuSeconds, gross = o.matches / std::max(1e-9, o.serverCpuSeconds);
        double players = perCore * o.meanSessionSeconds * size;
        std::printf("rooms of %d: %d rooms, %d players, %.0f s\n", size, rooms, rooms * size, o.wallSeconds);
        std::printf("  idle server               %.4f CPU s per s, %.1f MB resident, probe relay p50 %.3f ms p99 %.3f ms\n",
                    o.idleCpuPerSecond, o.idleBytes / 1e6, Percentile(o.idleDelays, 0.5), idleP99);
        std::printf("  matches ended             %d of %d (%d players never reached the end, %d gave up)\n", o.matches,
                    rooms, o.unplacedPlayers, o.stuckPlayers);
        std::printf("  match, full room to end   %.1f s mean; a player's time on the server %.1f s mean, of it\n"
                    "                            %.2f s from arrival into a room\n",
                    o.meanMatchSeconds, o.meanSessionSeconds, o.meanJoinSeconds);
        std::printf("  load frames late          %.4f of all (run over a frame's time after they were due)\n",
                    o.lateFrameShare);
        std::printf("  server CPU                %.2f s, %.2f s over idle; %.0f msgs/s received on average\n",
                    o.serverCpuSeconds, o.netCpuSeconds, o.messagesInPerSecond);
        std::printf("  server CPU per match      %.2f ms over idle -> %.1f matches per second on one core\n"
                    "                            (%.1f counting the idle server's own CPU time too)\n",
                    1000 * o.netCpuSeconds / std::max(1, o.matches), perCore, gross);
        std::printf("  players that rate means   %.0f on one core at once\n", players);
        std::printf("  probe relay               p50 %.3f ms, p99 %.3f ms (%.2f x the idle p99) over %zu calls in the\n"
                    "                            %.1f s with three quarters of the players or more on the server\n",
                    p50, p99, idleP99 > 0 ? p99 / idleP99 : 0, o.delays.size(), o.busySeconds);
        std::printf("  server memory             %.0f bytes per room at the peak (%.2f MB over idle)\n",
                    o.peakBytes / rooms, o.peakBytes / 1e6);
        std::printf("  server refusals           %s\n\n", o.refusals.c_str());
        std::string room = "room" + std::to_string(size);
        figures.emplace_back("matches_per_core_" + room, perCore);
        figures.emplace_back("matches_per_core_gross_" + room, gross);
        figures.emplace_back("players_per_core_" + room, players);
        // The same count under the name the synthetic load prints, for scripts that set the two
        // side by side.
        figures.emplace_back("ccu_per_core_" + room, players);
        figures.emplace_back("server_bytes_per_player_" + room, o.peakBytes / (rooms * size));
        figures.emplace_back("relay_p99_ms_" + room, p99);
        figures.emplace_back("relay_p99_ms_idle_" + room, idleP99);
        figures.emplace_back("relay_p99_ratio_to_idle_" + room, idleP99 > 0 ? p99 / idleP99 : 0);
        figures.emplace_back("server_bytes_per_" + room, o.peakBytes / rooms);
        figures.emplace_back("matches_ended_share_" + room, static_cast<double>(o.matches) / rooms);
        figures.emplace_back("load_late_frame_share_" + room, o.lateFrameShare);
    }
    for (auto& [name, value] : figures) std::printf("figure %s %.4g\n", name.c_str(), value);
    return 0;
}
