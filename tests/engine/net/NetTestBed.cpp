/*
 * Runs a real room server and its clients together on the test's thread and turns the clients'
 * callbacks into lines of text to compare. AddClient attaches the recorders, and Connected,
 * Creator and Joiner build on it to bring a client to a known state. They all advance through
 * PumpOnce, which polls the server, services the clients and then runs the extra steps. PumpUntil
 * repeats that until a condition holds or its bound is reached, Settle for a fixed number of
 * rounds.
 */
#include "tests/engine/net/NetTestBed.h"

#include <stdexcept>

#include <fmt/core.h>

namespace vh::test {

using namespace protocol;

std::string Describe(const Value& value) {
    // std::visit needs a fitting overload for every alternative of Value, so a new one without it
    // fails to compile.
    struct Visitor {
        std::string operator()(int32_t v) const { return fmt::format("{}", v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const WireVector2& v) const { return fmt::format("({},{})", v.x, v.y); }
        std::string operator()(const WireVector3& v) const { return fmt::format("({},{},{})", v.x, v.y, v.z); }
        std::string operator()(const WireQuaternion& v) const {
            return fmt::format("({},{},{},{})", v.x, v.y, v.z, v.w);
        }
    };
    return std::visit(Visitor{}, value);
}

namespace {

std::string WithValues(std::string line, const std::vector<Value>& values) {
    // Each value brings its own leading space: "rpc 200000 Name" with 1 and true becomes "rpc
    // 200000 Name 1 true", and no values leave the line as it was.
    for (const Value& v : values) line += " " + Describe(v);
    return line;
}

}  // namespace

std::vector<std::string> NetTestBed::Client::Events(std::string_view prefix) const {
    std::vector<std::string> out;
    // A plain prefix match, so "entered 2" would also pick up "entered 20"; an empty prefix
    // returns everything.
    for (const std::string& e : events)
        if (e.starts_with(prefix)) out.push_back(e);
    return out;
}

// The lambda runs at once and adjusts the settings before the server member is built from them.
// Port 0 lets the system choose a free port, which Port() then reports.
NetTestBed::NetTestBed(server::ServerSettings settings) : server([&] {
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.statusIntervalSeconds = 0;
    return settings;
}()) {
    if (!server.Start()) throw std::runtime_error("the loopback server could not bind");
}

NetTestBed::Client& NetTestBed::AddClient(NetSettings settings) {
    if (settings.servers.empty()) settings.servers.push_back({"127.0.0.1", Port()});
    // Allocated separately so its address never changes: the callbacks below hold references into
    // it while the vector may grow.
    auto& c = *clients.emplace_back(new Client{NetClient(settings), {}});
    auto& e = c.events;
    NetClient& n = c.net;
    n.onConnectedToMaster = [&e] { e.push_back("connected"); };
    n.onJoinedLobby = [&e] { e.push_back("lobby"); };
    n.onJoinRandomFailed = [&e](RoomError r) { e.push_back(fmt::format("joinFailed {}", ToString(r))); };
    n.onCreateRoomFailed = [&e](RoomError r) { e.push_back(fmt::format("createFailed {}", ToString(r))); };
    n.onFailedToConnect = [&e](DisconnectCause c) { e.push_back(fmt::format("failed {}", ToString(c))); };
    n.onJoinedRoom = [&e, &n] { e.push_back(fmt::format("joined {}", n.RoomName())); };
    n.onPlayerEntered = [&e](int a) { e.push_back(fmt::format("entered {}", a)); };
    n.onPlayerLeft = [&e](int a) { e.push_back(fmt::format("left {}", a)); };
    n.onMasterClientSwitched = [&e](int a) { e.push_back(fmt::format("master {}", a)); };
    n.onDisconnected = [&e](DisconnectCause c) { e.push_back(fmt::format("disconnected {}", ToString(c))); };
    n.onSpawn = [&e](const Spawn& s) { e.push_back(fmt::format("spawn {} {}", s.id, s.templateName)); };
    n.onDestroy = [&e](int id) { e.push_back(fmt::format("destroy {}", id)); };
    n.onRpc = [&e](const Rpc& r) { e.push_back(WithValues(fmt::format("rpc {} {}", r.targetId, r.name), r.args)); };
    n.onStream = [&e](const StateStream& s) { e.push_back(WithValues(fmt::format("stream {}", s.id), s.values)); };
    n.onLog = [](std::string_view) {};
    return c;
}

NetTestBed::Client& NetTestBed::Connected(std::string version) {
    NetSettings settings;
    settings.autoJoinLobby = false;
    Client& c = AddClient(settings);
    // If Connect refuses, the || throws straight away without pumping through the whole bound.
    if (!c.net.Connect(version) || !PumpUntil([&] { return c.net.IsConnected(); }))
        throw std::runtime_error("a loopback client did not connect");
    return c;
}

NetTestBed::Client& NetTestBed::Creator(const std::string& key, int maxPlayers, std::string version) {
    Client& c = Connected(version);
    c.net.CreateRoom(maxPlayers, Key(key), {"key"});
    if (!PumpUntil([&] { return c.net.InRoom(); })) throw std::runtime_error("a loopback room was not created");
    return c;
}

NetTestBed::Client& NetTestBed::Joiner(const std::string& key, int maxPlayers, MatchmakingMode mode, std::string version) {
    Client& c = Connected(version);
    c.net.JoinRandomRoom(Key(key), maxPlayers, mode);
    // The result is ignored because a failed join is a valid outcome here; the caller checks
    // InRoom() or the events.
    PumpUntil([&] { return c.net.InRoom() || !c.Events("joinFailed").empty(); });
    return c;
}

void NetTestBed::PumpOnce() {
    server.Poll(1, server::SteadySeconds());
    // A paused client keeps its place but is not serviced, so from the server's side it falls
    // silent without disconnecting.
    for (auto& c : clients)
        if (!c->paused) c->net.Service(server::SteadySeconds());
    for (auto& step : extraPumps) step();
}

bool NetTestBed::PumpUntil(const std::function<bool()>& done, int maxIterations) {
    for (int i = 0; i < maxIterations; ++i) {
        if (done()) return true;
        PumpOnce();
    }
    // Asks once more, since the last round may have fulfilled the condition. With a bound of 0
    // this is the only check.
    return done();
}

void NetTestBed::Settle(int iterations) {
    for (int i = 0; i < iterations; ++i) PumpOnce();
}

Properties Key(const std::string& key) { return {{"key", Value{key}}}; }

}  // namespace vh::test
