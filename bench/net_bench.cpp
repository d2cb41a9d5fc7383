// The room server's relay against a bare ENet relay that forwards the same packets between the
// two clients of each pair without any room logic, both on loopback in the same run: delivered
// throughput and latency for many 2-player rooms streaming at 25 Hz with remote calls, the
// server's CPU per relayed message, the logic's memory per room, and how many 2-player rooms one
// server thread holds at 200 relayed messages per room per second with a p99 under 5 ms.
//
// net_bench [--rooms N] [--seconds S] [--max-rooms N]
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "protocol/Messages.h"
#include "protocol/Protocol.h"
#include "protocol/Transport.h"
#include "server/RoomServer.h"
#include "server/ServerHost.h"

namespace {

using namespace vh;
using namespace vh::protocol;

int32_t Micros() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock;
    pthread_getcpuclockid(thread.native_handle(), &clock);
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The baseline: pairs peers by their connect data and forwards every packet to the partner.
class BareRelay {
public:
    BareRelay() {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host = enet_host_create(&address, ENET_PROTOCOL_MAXIMUM_PEER_ID, kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        partner.assign(ENET_PROTOCOL_MAXIMUM_PEER_ID, nullptr);
    }
    ~BareRelay() { enet_host_destroy(host); }

    void Run(const std::atomic<bool>& stop) {
        std::vector<ENetPeer*> firstOfPair(ENET_PROTOCOL_MAXIMUM_PEER_ID, nullptr);
        while (!stop) {
            ENetEvent event;
            int result = enet_host_service(host, &event, 5);
            while (result > 0) {
                size_t index = event.peer - host->peers;
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    ENetPeer*& first = firstOfPair[event.data % firstOfPair.size()];
                    if (first) {
                        partner[index] = first;
                        partner[first - host->peers] = event.peer;
                        first = nullptr;
                    } else {
                        first = event.peer;
                    }
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (ENetPeer* to = partner[index]) enet_peer_send(to, event.channelID, event.packet);
                    if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
                }
                result = enet_host_check_events(host, &event);
            }
            enet_host_flush(host);
        }
    }

    uint16_t port = 0;

private:
    ENetHost* host = nullptr;
    std::vector<ENetPeer*> partner;
};

struct Load {
    int rooms = 500;
    int streamHz = 25;
    int rpcHz = 15;       // per client
    double warmup = 0.7;  // seconds of traffic before measuring
    double seconds = 2.0;
};

struct Result {
    double delivered = 0;  // messages per second received by the clients
    double sentPerSecond = 0;
    double medianMs = 0, p99Ms = 0;
    double cpuMicrosPerMessage = 0;
    bool ready = true;     // every room formed
};

// The clients of some of the rooms, on one thread with one ENet host.
class Generator {
public:
    Generator(uint16_t port, int firstPair, int pairs, bool roomProtocol, const Load& load)
        : roomProtocol(roomProtocol), load(load) {
        host = enet_host_create(nullptr, 2 * pairs, kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        for (int i = 0; i < 2 * pairs; ++i) {
            Client c;
            c.pair = firstPair + i / 2;
            c.creator = i % 2 == 0;
            c.objectId = (c.creator ? 1 : 2) * kIdsPerActor;
            uint32_t data = roomProtocol ? kProtocolVersion : static_cast<uint32_t>(c.pair + 1);
            c.peer = enet_host_connect(host, &address, kChannelCount, data);
            c.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(i));
            clients.push_back(c);
        }
    }
    ~Generator() { enet_host_destroy(host); }

    // Runs until `stop`: the clients get ready (connected; in a room for the room server), stream
    // once `go` is set, and count and sample between `measureFrom` and `measureTo` (microseconds).
    void Run(const std::atomic<bool>& stop, const std::atomic<bool>& go, const std::atomic<int32_t>& measureFrom,
             const std::atomic<int32_t>& measureTo) {
        latencies.reserve(1 << 20);
        int32_t streamEvery = 1000000 / load.streamHz;
        int32_t rpcEvery = load.rpcHz > 0 ? 1000000 / load.rpcHz : INT32_MAX;
        bool streaming = false;
        while (!stop) {
            int32_t now = Micros();
            if (go && !streaming) {
                // Spread the clients over the send intervals.
                streaming = true;
                for (Client& c : clients) {
                    c.nextStream = now + static_cast<int32_t>(c.pair * 7919 % streamEvery);
                    c.nextRpc = load.rpcHz > 0 ? now + static_cast<int32_t>(c.pair * 104729 % rpcEvery) : INT32_MAX;
                }
            }
            bool measuring = now >= measureFrom && now < measureTo;
            bool sent = false;
            if (!roomProtocol && !streaming) {
                // Warm the path through the bare relay both ways, as the room server's handshake
                // does, so that the transport's retransmission timer starts from a measured round
                // trip. A greeting sent before the partner was paired is lost: repeat it.
                for (Client& c : clients) {
                    if (!c.connected || c.inRoom || now < c.nextGreeting) continue;
                    Send(c, Hello{"bench"}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
                    c.nextGreeting = now + 100000;
                    sent = true;
                }
            }
            for (Client& c : clients) {
                if (!streaming) break;
                if (now >= c.nextStream) {
                    Send(c, StateStream{c.objectId, {Value{now}, WireVector3{1, 2, 3}, WireQuaternion{0, 0, 0, 1},
                                                      WireVector3{0, -1, 0}}},
                         kStreamChannel, 0);
                    c.nextStream = std::max(c.nextStream + streamEvery, now);
                    sent = true;
                    if (measuring) ++sentCount;
                }
                if (now >= c.nextRpc) {
                    Send(c, Rpc{c.objectId, "SyncTimePlaying", false, {Value{now}, Value{12.5f}}}, kReliableChannel,
                         ENET_PACKET_FLAG_RELIABLE);
                    c.nextRpc = std::max(c.nextRpc + rpcEvery, now);
                    sent = true;
                    if (measuring) ++sentCount;
                }
            }
            if (sent) enet_host_flush(host);
            ENetEvent event;
            int result = enet_host_service(host, &event, sent ? 0 : 1);
            while (result > 0) {
                Handle(event, measuring);
                result = enet_host_check_events(host, &event);
            }
        }
    }

    bool AllReady() const { return readyCount.load() == static_cast<int>(clients.size()); }

    std::vector<int32_t> latencies;  // microseconds
    uint64_t receivedCount = 0, sentCount = 0;

private:
    struct Client {
        ENetPeer* peer = nullptr;
        int pair = 0;
        bool creator = false;
        int32_t objectId = 0;
        int32_t nextStream = 0, nextRpc = 0;
        bool connected = false, inRoom = false;  // inRoom: a bare relay's partner answered
        int32_t nextGreeting = 0;
    };

    // The other client of the pair (creators and joiners alternate).
    Client& Partner(const Client& c) { return clients[(&c - clients.data()) ^ 1]; }
    void Join(Client& joiner) {
        Send(joiner, JoinRandomRoom{{{"pair", Value{joiner.pair}}}, 2, MatchmakingMode::Fill}, kReliableChannel,
             ENET_PACKET_FLAG_RELIABLE);
    }

    template <class M>
    void Send(Client& c, const M& message, uint8_t channel, enet_uint32 flags) {
        Encode(message, scratch);
        enet_peer_send(c.peer, channel, enet_packet_create(scratch.data(), scratch.size(), flags));
    }


    void Handle(ENetEvent& event, bool measuring) {
        Client& c = clients[reinterpret_cast<intptr_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            c.connected = true;
            if (!roomProtocol) return;  // greets its partner from Run until answered
            Send(c, Hello{"bench"}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            if (c.creator) Send(c, CreateRoom{2, {{"pair", Value{c.pair}}}, {"pair"}}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            if (!c.creator && Partner(c).inRoom) Join(c);
            enet_host_flush(host);
            return;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
        std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
        auto type = PeekType(bytes);
        int32_t sentAt = -1;
        if (type == MessageType::StateStream) {
            StateStream m;
            if (Decode(bytes, m) && !m.values.empty()) sentAt = std::get<int32_t>(m.values[0]);
        } else if (type == MessageType::Rpc) {
            Rpc m;
            if (Decode(bytes, m) && !m.args.empty()) sentAt = std::get<int32_t>(m.args[0]);
        } else if (type == MessageType::Hello && !roomProtocol && !c.inRoom) {
            // The partner's greeting came through the bare relay: answer it once.
            c.inRoom = true;
            ++readyCount;
            Send(c, Hello{"bench"}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            enet_host_flush(host);
        } else if (type == MessageType::JoinedRoom) {
            Send(c, Spawn{c.creator ? 1 : 2, c.objectId, 1, "Gun", {}, {}}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            ++readyCount;
            c.inRoom = true;
            // The partner joins once the room exists and it is connected itself.
            if (c.creator && Partner(c).connected) Join(Partner(c));
            enet_host_flush(host);
        }
        if (sentAt >= 0 && measuring) {
            ++receivedCount;
            latencies.push_back(Micros() - sentAt);
        }
        enet_packet_destroy(event.packet);
    }

    ENetHost* host = nullptr;
    bool roomProtocol;
    Load load;
    std::vector<Client> clients;
    std::vector<uint8_t> scratch;
    std::atomic<int> readyCount{0};
};

// Runs the load against a relay serving on `port` from `relayThread`.
Result Measure(uint16_t port, std::thread& relayThread, bool roomProtocol, const Load& load) {
    int threads = std::clamp(load.rooms / 100, 1, 4);
    std::vector<std::unique_ptr<Generator>> generators;
    int first = 0;
    for (int t = 0; t < threads; ++t) {
        int pairs = load.rooms / threads + (t < load.rooms % threads ? 1 : 0);
        generators.push_back(std::make_unique<Generator>(port, first, pairs, roomProtocol, load));
        first += pairs;
    }
    std::atomic<bool> stop{false}, go{false};
    std::atomic<int32_t> from{INT32_MAX}, to{INT32_MAX};
    std::vector<std::thread> workers;
    for (auto& g : generators) workers.emplace_back([&, gen = g.get()] { gen->Run(stop, go, from, to); });

    Result result;
    // Wait for every client to be ready (bounded), then start streaming, warm up and measure.
    auto allReady = [&] { return std::all_of(generators.begin(), generators.end(), [](auto& g) { return g->AllReady(); }); };
    int32_t giveUp = Micros() + 5000000;
    while (Micros() < giveUp && !allReady()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    result.ready = allReady();
    go = true;
    int32_t start = Micros() + static_cast<int32_t>(load.warmup * 1e6);
    int32_t end = start + static_cast<int32_t>(load.seconds * 1e6);
    from = start;
    to = end;
    while (Micros() < start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double cpuStart = ThreadCpuSeconds(relayThread);
    while (Micros() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double cpu = ThreadCpuSeconds(relayThread) - cpuStart;
    // Let the last messages of the window arrive before stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (auto& w : workers) w.join();

    std::vector<int32_t> all;
    uint64_t received = 0, sent = 0;
    for (auto& g : generators) {
        all.insert(all.end(), g->latencies.begin(), g->latencies.end());
        received += g->receivedCount;
        sent += g->sentCount;
    }
    result.delivered = received / load.seconds;
    result.sentPerSecond = sent / load.seconds;
    result.cpuMicrosPerMessage = received ? cpu * 1e6 / received : 0;
    if (!all.empty()) {
        auto at = [&](double q) {
            auto it = all.begin() + static_cast<long>(q * (all.size() - 1));
            std::nth_element(all.begin(), it, all.end());
            return *it / 1000.0;
        };
        result.medianMs = at(0.5);
        result.p99Ms = at(0.99);
    }
    return result;
}

server::ServerSettings BenchSettings() {
    server::ServerSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.maxPlayers = 4000;
    settings.maxPeersPerAddress = ENET_PROTOCOL_MAXIMUM_PEER_ID;
    settings.maxRooms = 4000;
    settings.statusIntervalSeconds = 0;
    return settings;
}

Result RunRoomServer(const Load& load) {
    server::ServerHost host(BenchSettings());
    host.Start();
    std::atomic<bool> stop{false};
    // The host's own poll, as its Run loop does, without the shutdown's wait for clients that
    // have already stopped.
    std::thread thread([&] {
        while (!stop) host.Poll(5, server::SteadySeconds());
    });
    Result r = Measure(host.Port(), thread, true, load);
    stop = true;
    thread.join();
    return r;
}

Result RunBareRelay(const Load& load) {
    BareRelay relay;
    std::atomic<bool> stop{false};
    std::thread thread([&] { relay.Run(stop); });
    Result r = Measure(relay.port, thread, false, load);
    stop = true;
    thread.join();
    return r;
}

// The room logic's heap per 2-player room with a gun per player and two kept calls each.
double LogicBytesPerRoom(int rooms) {
    struct NoOutbox : server::Outbox {
        void Send(std::span<const server::PeerId>, uint8_t, std::span<const uint8_t>) override {}
        void Disconnect(server::PeerId, DisconnectCause) override {}
    } outbox;
    auto bytes = [](const auto& m) {
        std::vector<uint8_t> b;
        Encode(m, b);
        return b;
    };
    server::ServerSettings settings = BenchSettings();
    settings.maxRooms = rooms;
    auto logic = std::make_unique<server::RoomServer>(settings, outbox);
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < rooms; ++i) {
        for (int side = 0; side < 2; ++side) {
            server::PeerId peer = 2 * i + side;
            int actor = side + 1;
            logic->Connected(peer, kProtocolVersion, 0);
            logic->Received(peer, kReliableChannel, bytes(Hello{"1.6"}), 0);
            if (side == 0)
                logic->Received(peer, kReliableChannel, bytes(CreateRoom{2, {{"pair", Value{i}}}, {"pair"}}), 0);
            else
                logic->Received(peer, kReliableChannel,
                                bytes(JoinRandomRoom{{{"pair", Value{i}}}, 2, MatchmakingMode::Fill}), 0);
            int32_t id = actor * kIdsPerActor;
            logic->Received(peer, kReliableChannel, bytes(Spawn{actor, id, 1, "Gameplay1/Gameplay1Player1", {}, {}}), 0);
            logic->Received(peer, kReliableChannel,
                            bytes(Rpc{id, "SetIDStartPositionAndSkin", true, {Value{id}, Value{side}, Value{std::string("Player")}}}), 0);
            logic->Received(peer, kReliableChannel, bytes(Rpc{id, "SetMainPlayer", true, {Value{id}}}), 0);
        }
    }
    size_t after = mallinfo2().uordblks;
    if (logic->RoomCount() != static_cast<size_t>(rooms)) std::printf("  (only %zu rooms formed)\n", logic->RoomCount());
    return static_cast<double>(after - before) / rooms;
}

bool Holds(const Result& r) { return r.ready && r.p99Ms < 5.0 && r.delivered >= 0.99 * r.sentPerSecond; }

}  // namespace

int main(int argc, char** argv) {
    Load relayLoad;
    int maxRooms = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--rooms") relayLoad.rooms = std::atoi(argv[i + 1]);
        if (flag == "--seconds") relayLoad.seconds = std::atof(argv[i + 1]);
        if (flag == "--max-rooms") maxRooms = std::min(std::atoi(argv[i + 1]), ENET_PROTOCOL_MAXIMUM_PEER_ID / 2);
    }
    vh::protocol::InitializeTransport();
    std::printf("Vornhelm room service on loopback, one relay thread each\n\n");

    int relayed = 2 * (relayLoad.streamHz + relayLoad.rpcHz);
    std::printf("relay: %d rooms x 2 clients, %d Hz stream + %d calls/s each (%d relayed msgs/room/s), %.1f s\n",
                relayLoad.rooms, relayLoad.streamHz, relayLoad.rpcHz, relayed, relayLoad.seconds);
    Result bare = RunBareRelay(relayLoad);
    Result room = RunRoomServer(relayLoad);
    std::printf("  %-12s %12s %10s %10s %16s\n", "", "msgs/s", "median ms", "p99 ms", "CPU us per msg");
    for (auto [name, r] : {std::pair{"bare relay", bare}, std::pair{"room server", room}})
        std::printf("  %-12s %12.0f %10.3f %10.3f %16.2f%s\n", name, r.delivered, r.medianMs, r.p99Ms,
                    r.cpuMicrosPerMessage, r.ready ? "" : "  (not every room formed)");
    std::printf("  ratio room/bare: throughput %.2f, messages per CPU second %.2f, added p99 %.3f ms\n\n",
                room.delivered / bare.delivered, bare.cpuMicrosPerMessage / room.cpuMicrosPerMessage,
                room.p99Ms - bare.p99Ms);

    std::printf("memory: %.0f bytes of room logic per 2-player room (2 guns, 4 kept calls), plus %zu bytes of\n"
                "        transport per connection slot\n\n",
                LogicBytesPerRoom(1000), sizeof(ENetPeer));

    Load capacity;
    capacity.streamHz = 25;
    capacity.rpcHz = 75;  // 2 x (25 + 75) = 200 relayed messages per room per second
    capacity.warmup = 0.4;
    capacity.seconds = 0.8;
    std::printf("capacity at 200 relayed msgs/room/s, holding = p99 < 5 ms and 99%% delivered:\n");
    // Both relays at each step of a ladder, in turn, until neither holds. A run that misses is
    // tried once more: on a shared machine the scheduler can stall one run.
    int held[2] = {0, 0};
    bool done[2] = {false, false};
    const char* names[2] = {"room server", "bare relay"};
    Result (*runs[2])(const Load&) = {RunRoomServer, RunBareRelay};
    for (int rooms : {100, 200, 300, 400, 500, 600, 800, 1000, 1300, 1600, 2000}) {
        if ((done[0] && done[1]) || rooms > maxRooms) break;
        capacity.rooms = rooms;
        for (int i = 0; i < 2; ++i) {
            if (done[i]) continue;
            Result r = runs[i](capacity);
            if (!Holds(r)) r = runs[i](capacity);
            std::printf("  %-12s %5d rooms: %7.0f of %7.0f msgs/s delivered, p99 %8.2f ms  %s\n", names[i], rooms,
                        r.delivered, r.sentPerSecond, r.p99Ms, Holds(r) ? "holds" : "does not hold");
            std::fflush(stdout);
            if (Holds(r))
                held[i] = rooms;
            else
                done[i] = true;
        }
    }
    std::printf("  one server thread holds %d rooms (the bare relay %d): ratio %.2f\n", held[0], held[1],
                held[1] ? static_cast<double>(held[0]) / held[1] : 0.0);
    // Latency on a busy machine depends on its scheduler; CPU time per message does not.
    std::printf("  by CPU per message in the relay run, a fully busy thread would hold %.0f rooms (bare relay %.0f)\n",
                1e6 / (room.cpuMicrosPerMessage * 200), 1e6 / (bare.cpuMicrosPerMessage * 200));
    return 0;
}
