#include "tests/server/Loopback.h"

#include <stdexcept>

#include <enet/enet.h>
#include <fmt/core.h>

namespace vh::test {

using namespace protocol;

RawPeer::RawPeer(uint16_t port, uint32_t connectData) {
    server::InitializeTransport();
    host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, kChannelCount, connectData);
}

RawPeer::~RawPeer() {
    if (!disconnected) enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
}

void RawPeer::Send(std::span<const uint8_t> bytes, uint8_t channel) {
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(), flags));
}

void RawPeer::Service() {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected = true;
            disconnectData = event.data;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
}

std::string Describe(const Value& value) {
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
    for (const Value& v : values) line += " " + Describe(v);
    return line;
}

}  // namespace

std::vector<std::string> Loopback::Client::Events(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.starts_with(prefix)) out.push_back(e);
    return out;
}

Loopback::Loopback(server::ServerSettings settings) : server([&] {
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.statusIntervalSeconds = 0;
    return settings;
}()) {
    if (!server.Start()) throw std::runtime_error("the loopback server could not bind");
}

Loopback::Client& Loopback::AddClient(NetSettings settings) {
    if (settings.servers.empty()) settings.servers.push_back({"127.0.0.1", Port()});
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

Loopback::Client& Loopback::Connected(std::string version) {
    NetSettings settings;
    settings.autoJoinLobby = false;
    Client& c = AddClient(settings);
    if (!c.net.Connect(version) || !PumpUntil([&] { return c.net.IsConnected(); }))
        throw std::runtime_error("a loopback client did not connect");
    return c;
}

Loopback::Client& Loopback::Creator(const std::string& key, int maxPlayers, std::string version) {
    Client& c = Connected(version);
    c.net.CreateRoom(maxPlayers, Key(key), {"key"});
    if (!PumpUntil([&] { return c.net.InRoom(); })) throw std::runtime_error("a loopback room was not created");
    return c;
}

Loopback::Client& Loopback::Joiner(const std::string& key, int maxPlayers, MatchmakingMode mode, std::string version) {
    Client& c = Connected(version);
    c.net.JoinRandomRoom(Key(key), maxPlayers, mode);
    PumpUntil([&] { return c.net.InRoom() || !c.Events("joinFailed").empty(); });
    return c;
}

RawPeer& Loopback::AddRawPeer(uint32_t connectData) {
    return *rawPeers.emplace_back(std::make_unique<RawPeer>(Port(), connectData));
}

RawPeer& Loopback::RawInRoom(const std::string& key, int maxPlayers) {
    RawPeer& raw = AddRawPeer();
    PumpUntil([&] { return raw.connected; });
    raw.SendMessage(Hello{"1.6"});
    raw.SendMessage(JoinRandomRoom{Key(key), static_cast<uint8_t>(maxPlayers), MatchmakingMode::Fill});
    if (!PumpUntil([&] { return !raw.Received<JoinedRoom>().empty(); }))
        throw std::runtime_error("a raw peer did not join");
    return raw;
}

void Loopback::PumpOnce() {
    server.Poll(1, server::SteadySeconds());
    for (auto& c : clients) c->net.Service(server::SteadySeconds());
    for (auto& r : rawPeers) r->Service();
    for (auto& step : extraPumps) step();
}

bool Loopback::PumpUntil(const std::function<bool()>& done, int maxIterations) {
    for (int i = 0; i < maxIterations; ++i) {
        if (done()) return true;
        PumpOnce();
    }
    return done();
}

void Loopback::Settle(int iterations) {
    for (int i = 0; i < iterations; ++i) PumpOnce();
}

Properties Key(const std::string& key) { return {{"key", Value{key}}}; }

}  // namespace vh::test
