// The room server's relay against a bare ENet relay that forwards the same packets between the
// two clients of each pair without any room logic, both on loopback in the same run, every room
// formed on both sides before any timing:
// - at saturation: messages delivered per CPU second of the relay thread, over repeated windows,
//   at the highest of a ladder of offered loads that both relays still carry whole (a load
//   beyond what a relay forwards does not settle: its sockets overflow, resends pile up and its
//   throughput falls window by window, differently in every run, so it measures the collapse
//   instead of the relay; each relay's busy share is printed);
// - at a moderate load: latency percentiles over repeated windows, and the p99 the room server
//   adds to the bare relay's;
//   in both, the two relays run at the same time, each with its own clients, so that every
//   window finds them under the same conditions of the machine, each on a processor of its own
//   and taking turns on them window by window;
// - the room logic's memory per room;
// - with --capacity, how many 2-player rooms one thread holds at 200 relayed messages per room
//   per second with a p99 under 5 ms.
// It ends with `figure NAME VALUE` lines.
//
// net_bench [--rooms N] [--windows N] [--window-seconds S] [--capacity] [--max-rooms N]
//           [--send-tick-ms T]     (the room server's send tick)
//           [--ack-hold-ms T]      (how long the room server keeps acknowledgements for a ride)
//           [--profile-players N]  (only the room server at N players of the capacity ladder)
#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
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

// The baseline: groups peers by their connect data (one group a room) and forwards every packet
// to the other peers of the group.
class BareRelay {
public:
    // `batched`: each pass runs as the room server's does (wait with the room server's send
    // tick, then receive in batches, forward and flush in one send batch that keeps lone
    // acknowledgements as long as the room server does; no thinning of unreliable messages);
    // otherwise the transport's plain service loop with a flush per pass.
    BareRelay(bool batched, double tickSeconds, double holdSeconds)
        : batched(batched), tickSeconds(tickSeconds), kept(holdSeconds) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host = enet_host_create(&address, ENET_PROTOCOL_MAXIMUM_PEER_ID, kChannelCount, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        groupOf.assign(ENET_PROTOCOL_MAXIMUM_PEER_ID, nullptr);
    }
    ~BareRelay() { enet_host_destroy(host); }

    void Run(const std::atomic<bool>& stop) {
        while (!stop) {
            ENetEvent event;
            std::optional<SendBatch> batch;
            std::optional<ReceiveBatch> reads;
            int result;
            if (batched) {
                WaitForPass(host, 5, tickSeconds, lastPassAt, &readAhead, &kept);
                batch.emplace(host, nullptr, &kept);
                reads.emplace(host, readAhead);
                result = enet_host_service(host, &event, 0);
            } else {
                result = enet_host_service(host, &event, 5);
            }
            while (result > 0) {
                size_t index = event.peer - host->peers;
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    if (batched)
                        enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                     ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                    std::vector<ENetPeer*>& group = groups[event.data];
                    group.push_back(event.peer);
                    groupOf[index] = &group;
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (auto* group = groupOf[index])
                        for (ENetPeer* to : *group)
                            if (to != event.peer) enet_peer_send(to, event.channelID, event.packet);
                    if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
                }
                result = enet_host_check_events(host, &event);
            }
            enet_host_flush(host);
        }
    }

    uint16_t port = 0;

private:
    bool batched;
    double tickSeconds, lastPassAt = 0;
    ReceiveQueue readAhead;
    HeldAcknowledgements kept;
    ENetHost* host = nullptr;
    std::unordered_map<uint32_t, std::vector<ENetPeer*>> groups;  // by connect data
    std::vector<std::vector<ENetPeer*>*> groupOf;                  // by peer index
};

struct Load {
    int rooms = 500;
    int roomSize = 2;
    int streamHz = 25;
    int rpcHz = 15;       // per client
    double warmup = 0.7;  // seconds of traffic before measuring
    double seconds = 2.0; // per window
    int windows = 1;
    // 0: each message leaves alone as soon as it is due. Otherwise each client sends the
    // messages of a tick of this many microseconds together, as the client library does, and
    // the load's passes run in send batches, so a client's acknowledgements ride along when its
    // tick falls in the pass that owes them.
    int clientTickMicros = 0;
    // With ticks: the clients acknowledge only at their tick, in the datagram of their messages,
    // as the client library servicing its connection once a frame does. Their generators run
    // as 20 groups, each servicing its clients once a tick at its own phase; the latency comes
    // from probe rooms (a tenth of them) whose clients look for what arrived every 50 us.
    bool clientFrames = false;
    // Each relay on a processor of its own, taking turns on them (see Placement): for measures of
    // the work per message; a latency measure leaves them to the scheduler, which can move a relay
    // away from a burst of other work instead of making it wait that out.
    bool pinRelays = false;
};

// One measuring window.
struct Window {
    double delivered = 0;  // messages per second received by the clients
    double sentPerSecond = 0;  // deliveries the messages sent ask for: one to each other member
    double reliableShare = 1;  // of the reliable deliveries asked for, those made
    double medianMs = 0, p99Ms = 0;
    double relayCpuSeconds = 0, wallSeconds = 0;
    double datagramsPerSecond = 0, bytesPerSecond = 0;  // through the relay's transport, both ways
    double sendCallsPerSecond = 0;                      // system calls that sent its datagrams
    double receiveCallsPerSecond = 0;                   // system calls that read its datagrams
    double MessagesPerCpuSecond() const { return relayCpuSeconds > 0 ? delivered * wallSeconds / relayCpuSeconds : 0; }
    double Busy() const { return wallSeconds > 0 ? relayCpuSeconds / wallSeconds : 0; }
};

struct Result {
    std::vector<Window> windows;
    bool ready = true;  // every room formed
    const Window& First() const { return windows.front(); }
};

// min, median and max of a list.
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

double Percentile(std::vector<int32_t>& values, double q) {
    if (values.empty()) return 0;
    auto it = values.begin() + static_cast<long>(q * (values.size() - 1));
    std::nth_element(values.begin(), it, values.end());
    return *it / 1000.0;
}

// The clients of some of the rooms, on one thread with one ENet host.
class Generator {
public:
    // `framePhase` >= 0: a group of frame-servicing clients (see Load::clientFrames), all ticking
    // at this many microseconds into each tick; their latencies are not sampled.
    Generator(uint16_t port, int firstRoom, int rooms, bool roomProtocol, const Load& load, int framePhase = -1)
        : roomProtocol(roomProtocol), load(load), framePhase(framePhase) {
        int size = load.roomSize;
        // Frame groups keep each slot of their rooms on a host of its own, serviced at its own
        // phase, so that room-mates do not tick together.
        int hostCount = framePhase >= 0 ? size : 1;
        for (int h = 0; h < hostCount; ++h)
            hosts.push_back(enet_host_create(nullptr, static_cast<size_t>(size * rooms / hostCount + 1), kChannelCount, 0, 0));
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        for (int i = 0; i < size * rooms; ++i) {
            Client c;
            c.room = firstRoom + i / size;
            c.slot = i % size;
            // Through the bare relay the slot names the sender; the room server gives actor numbers.
            c.objectId = (c.slot + 1) * kIdsPerActor;
            clients.push_back(c);
        }
    }
    ~Generator() {
        for (ENetHost* host : hosts) enet_host_destroy(host);
    }

    // Runs until `stop`: the clients get ready (connected; in a room with the partner's object for
    // the room server, the partner's greeting through the bare relay), stream once `go` is set,
    // and count and sample the messages sent in the windows from `measureFrom` (microseconds),
    // by the window each was sent in.
    // `connectEvery`: microseconds between this generator's connection attempts. Players arrive
    // at a server over time: thousands of handshakes in the same millisecond overflow its socket,
    // and the transport's first resends wait half a second and then twice as long each time, so a
    // connection whose Hello was lost a few times misses the server's deadline for it.
    void Run(const std::atomic<bool>& stop, const std::atomic<bool>& go, const std::atomic<int32_t>& measureFrom,
             int32_t connectEvery) {
        latencies.assign(load.windows, {});
        receivedCount.assign(load.windows, 0);
        sentCount.assign(load.windows, 0);
        reliableReceived.assign(load.windows, 0);
        reliableSent.assign(load.windows, 0);
        windowMicros = static_cast<int32_t>(load.seconds * 1e6);
        streamEvery = 1000000 / load.streamHz;
        rpcEvery = load.rpcHz > 0 ? 1000000 / load.rpcHz : INT32_MAX;
        bool streaming = false;
        size_t connecting = 0;
        int32_t nextConnect = Micros();
        while (!stop) {
            int32_t now = Micros();
            for (; connecting < clients.size() && now >= nextConnect; ++connecting, nextConnect += connectEvery) {
                Client& c = clients[connecting];
                uint32_t data = roomProtocol ? kProtocolVersion : static_cast<uint32_t>(c.room + 1);
                c.peer = enet_host_connect(HostOf(c), &address, kChannelCount, data);
                c.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(connecting));
            }
            if (go && !streaming) {
                // Spread the clients over the send intervals.
                streaming = true;
                for (Client& c : clients) {
                    int spread = c.room * load.roomSize + c.slot;
                    c.nextStream = now + static_cast<int32_t>(spread * 7919 % streamEvery);
                    c.nextRpc = load.rpcHz > 0 ? now + static_cast<int32_t>(spread * 104729 % rpcEvery) : INT32_MAX;
                    if (load.clientTickMicros > 0 && framePhase < 0)
                        c.nextTick = now + static_cast<int32_t>(spread * 7919 % load.clientTickMicros);
                }
                for (size_t h = 0; h < hosts.size(); ++h)
                    nextFrames.push_back(now + framePhase + static_cast<int32_t>(h * load.clientTickMicros / hosts.size()));
            }
            measuredFrom = measureFrom;
            if (framePhase >= 0 && streaming) {
                Frame(stop);
                continue;
            }
            ENetHost* host = hosts.front();
            bool ticks = load.clientTickMicros > 0;
            std::optional<SendBatch> batch;
            if (ticks) {
                // Take in what came, then send, all in one batch (the wait stands outside it).
                if (load.clientFrames) {
                    // The capacity probes look every 50 us instead of sleeping on their socket: on
                    // loopback the sender's kernel wakes a receiver that waits, so the room server
                    // would pay for its clients' wakeups, which on the wire are their own machines'.
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                } else {
                    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
                    enet_socket_wait(host->socket, &condition, 1);
                }
                if (hosts.size() == 1) batch.emplace(host);
                ReceiveAll(0);
            }
            bool sent = false;
            if (!roomProtocol && !streaming) {
                // Warm the paths through the bare relay every way, as the room server's handshake
                // does, so that the transport's retransmission timer starts from a measured round
                // trip. A greeting sent before the others were grouped is lost: repeat it until
                // every other member has been heard.
                for (Client& c : clients) {
                    if (!c.connected || c.ready || now < c.nextGreeting) continue;
                    Greet(c);
                    c.nextGreeting = now + 100000;
                    sent = true;
                }
            }
            for (Client& c : clients) {
                if (!streaming) break;
                if (ticks) {
                    if (now < c.nextTick) continue;
                    c.nextTick = std::max(c.nextTick + load.clientTickMicros, now);
                }
                sent |= SendDue(c, now);
            }
            if (ticks) {
                FlushAll();
                continue;
            }
            if (sent) enet_host_flush(host);
            ReceiveAll(sent ? 0 : 1);
        }
    }

    bool AllReady() const { return readyCount.load() == static_cast<int>(clients.size()); }

    std::vector<std::vector<int32_t>> latencies;  // microseconds, by window
    std::vector<uint64_t> receivedCount, sentCount;  // by window
    std::vector<uint64_t> reliableReceived, reliableSent;  // the reliable ones among them

private:
    struct Client {
        ENetPeer* peer = nullptr;
        int room = 0;
        int slot = 0;  // 0: the room's creator
        int32_t objectId = 0;
        int32_t nextStream = 0, nextRpc = 0, nextTick = 0;
        bool connected = false, inRoom = false, joining = false;
        bool ready = false;      // every other member's object (or greeting) has arrived
        uint32_t heard = 0;      // the slots whose object or greeting arrived
        int32_t nextGreeting = 0;
    };

    // The members of a client's room (they stand together in `clients`, the creator first).
    std::span<Client> Members(const Client& c) {
        size_t first = static_cast<size_t>(&c - clients.data()) / load.roomSize * load.roomSize;
        return std::span(clients).subspan(first, load.roomSize);
    }
    void Join(Client& joiner) {
        if (joiner.joining) return;
        joiner.joining = true;
        Send(joiner, JoinRandomRoom{{{"pair", Value{joiner.room}}}, static_cast<uint8_t>(load.roomSize), MatchmakingMode::Fill},
             kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
    }
    void Greet(Client& c) {
        Send(c, Hello{std::to_string(c.slot)}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
        c.nextGreeting = Micros() + 100000;
    }
    // Another member (by slot or actor) was heard from; true when it was the first time.
    bool Heard(Client& c, int who) {
        uint32_t bit = 1u << (who % 32);
        if (c.heard & bit) return false;
        c.heard |= bit;
        if (std::popcount(c.heard) == load.roomSize - 1 && !c.ready) {
            c.ready = true;
            ++readyCount;
        }
        return true;
    }

    template <class M>
    void Send(Client& c, const M& message, uint8_t channel, enet_uint32 flags) {
        Encode(message, scratch);
        enet_peer_send(c.peer, channel, enet_packet_create(scratch.data(), scratch.size(), flags));
    }


    void Handle(ENetEvent& event) {
        Client& c = clients[reinterpret_cast<intptr_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            c.connected = true;
            if (!roomProtocol) return;  // greets the others from Run until each was heard
            Send(c, Hello{"bench"}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            if (c.slot == 0)
                Send(c, CreateRoom{static_cast<uint8_t>(load.roomSize), {{"pair", Value{c.room}}}, {"pair"}},
                     kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
            else if (Members(c)[0].inRoom)
                Join(c);
            FlushAll();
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
        } else if (type == MessageType::Hello && !roomProtocol) {
            // Another member's greeting came through the bare relay: answer it the first time,
            // for a member grouped after this one's own greetings went out.
            Hello m;
            if (Decode(bytes, m) && Heard(c, std::atoi(m.gameVersion.c_str()))) {
                Greet(c);
                FlushAll();
            }
        } else if (type == MessageType::JoinedRoom) {
            JoinedRoom joined;
            if (Decode(bytes, joined)) {
                c.objectId = joined.actor * kIdsPerActor;
                Send(c, Spawn{joined.actor, c.objectId, 1, "Gun", {}, {}}, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
                c.inRoom = true;
                // The others join once the room exists and they are connected themselves.
                if (c.slot == 0)
                    for (Client& member : Members(c))
                        if (member.slot != 0 && member.connected) Join(member);
                FlushAll();
            }
        } else if (type == MessageType::Spawn && roomProtocol) {
            // Another member's object: when every one is here, the room is formed for this client.
            Spawn m;
            if (Decode(bytes, m)) Heard(c, m.owner);
        }
        // Counted in the window it was sent in, however late it arrives.
        int sentIn = sentAt >= 0 ? WindowOf(sentAt) : -1;
        if (sentIn >= 0) {
            ++receivedCount[sentIn];
            if (type == MessageType::Rpc) ++reliableReceived[sentIn];
            if (framePhase < 0) latencies[sentIn].push_back(Micros() - sentAt);
        }
        enet_packet_destroy(event.packet);
    }

    // The messages of a client that are due; true when any was sent.
    bool SendDue(Client& c, int32_t now) {
        bool sent = false;
        int in = WindowOf(now);
        if (now >= c.nextStream) {
            Send(c, StateStream{c.objectId, {Value{now}, WireVector3{1, 2, 3}, WireQuaternion{0, 0, 0, 1},
                                              WireVector3{0, -1, 0}}},
                 kStreamChannel, 0);
            c.nextStream = std::max(c.nextStream + streamEvery, now);
            sent = true;
            if (in >= 0) ++sentCount[in];
        }
        if (now >= c.nextRpc) {
            Send(c, Rpc{c.objectId, "SyncTimePlaying", false, {Value{now}, Value{12.5f}}}, kReliableChannel,
                 ENET_PACKET_FLAG_RELIABLE);
            c.nextRpc = std::max(c.nextRpc + rpcEvery, now);
            sent = true;
            if (in >= 0) ++sentCount[in], ++reliableSent[in];
        }
        return sent;
    }

    // One frame of the frame group's host that is due next: everything waiting is taken in, then
    // its clients' messages of the tick go, acknowledgements with them, in one send batch.
    void Frame(const std::atomic<bool>& stop) {
        size_t h = static_cast<size_t>(std::min_element(nextFrames.begin(), nextFrames.end()) - nextFrames.begin());
        int32_t wait = nextFrames[h] - Micros();
        if (wait > 0 && !stop) std::this_thread::sleep_for(std::chrono::microseconds(wait));
        int32_t now = Micros();
        nextFrames[h] = std::max(nextFrames[h] + load.clientTickMicros, now);
        SendBatch batch(hosts[h]);
        Receive(hosts[h], 0);
        for (Client& c : clients)
            if (HostOf(c) == hosts[h]) SendDue(c, now);
        enet_host_flush(hosts[h]);
    }

    void Receive(ENetHost* host, enet_uint32 timeoutMs) {
        ENetEvent event;
        int result = enet_host_service(host, &event, timeoutMs);
        while (result > 0) {
            Handle(event);
            result = enet_host_check_events(host, &event);
        }
    }
    void ReceiveAll(enet_uint32 timeoutMs) {
        for (ENetHost* host : hosts) Receive(host, host == hosts.front() ? timeoutMs : 0);
    }

    // The measuring window a time falls in, or -1.
    int WindowOf(int32_t t) const {
        if (t < measuredFrom) return -1;
        int w = (t - measuredFrom) / windowMicros;
        return w < load.windows ? w : -1;
    }
    void FlushAll() {
        for (ENetHost* host : hosts) enet_host_flush(host);
    }
    ENetHost* HostOf(const Client& c) const { return hosts[hosts.size() == 1 ? 0 : static_cast<size_t>(c.slot)]; }

    std::vector<ENetHost*> hosts;
    ENetAddress address{};
    bool roomProtocol;
    Load load;
    std::vector<Client> clients;
    std::vector<uint8_t> scratch;
    std::atomic<int> readyCount{0};
    int32_t measuredFrom = INT32_MAX;  // when the first window starts
    int32_t windowMicros = 1;
    int framePhase;
    std::vector<int32_t> nextFrames;  // by host, in frame mode
    int32_t streamEvery = 1, rpcEvery = 1;
};

struct TransportSample {
    double datagrams = 0, bytes = 0, sendCalls = 0, receiveCalls = 0;
};

// A relay under measure: where it serves and the thread it runs on.
struct Target {
    uint16_t port = 0;
    std::thread* thread = nullptr;
    bool roomProtocol = false;
    // Datagrams, bytes and send calls through the relay's transport so far, when it counts them.
    std::function<TransportSample()> transport;
};

// Processors for relays compared side by side, one each, and the rest for the load. On a
// virtual machine one processor can be a good deal slower than another for a while (what else
// runs on its host's core), and a relay the scheduler happened to put there would pay for it in a
// whole run; so the relays take turns on theirs, a window each, and their windows meet the same
// processors.
class Placement {
public:
    explicit Placement(size_t relays) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
        if (relays < 2 || cpus.size() < relays + 4) return;  // alone, or too few to set any apart
        relayCpus.assign(cpus.begin(), cpus.begin() + static_cast<long>(relays));
        CPU_ZERO(&loadCpus);
        for (size_t i = relays; i < cpus.size(); ++i) CPU_SET(cpus[i], &loadCpus);
    }
    // Relay `index` on its processor for window `window` (0 before the first).
    void PinRelay(std::thread& relay, size_t index, int window) const {
        if (relayCpus.empty()) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(relayCpus[(index + static_cast<size_t>(window)) % relayCpus.size()], &one);
        pthread_setaffinity_np(relay.native_handle(), sizeof(one), &one);
    }
    void PinLoad(std::thread& worker) const {
        if (!relayCpus.empty()) pthread_setaffinity_np(worker.native_handle(), sizeof(loadCpus), &loadCpus);
    }

private:
    std::vector<int> relayCpus;
    cpu_set_t loadCpus{};
};

// Runs the load against every target at once, so that each window finds them under the same
// conditions of the machine; no window starts before every room of every target is formed (a
// run whose rooms do not all form is reported as such, with no windows).
std::vector<Result> Measure(const std::vector<Target>& targets, const Load& load) {
    bool frames = load.clientFrames && load.clientTickMicros > 0;
    constexpr int kFrameGroups = 20;
    // Rooms of the latency probes in frame mode; the frame groups share the rest.
    int probeRooms = frames ? std::clamp(load.rooms / 10, std::min(5, load.rooms), load.rooms) : 0;
    int threads = frames ? kFrameGroups : std::clamp(load.rooms / 100, 1, 4);
    std::vector<std::vector<std::unique_ptr<Generator>>> generators(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        auto& side = generators[t];
        if (frames)
            side.push_back(std::make_unique<Generator>(targets[t].port, 0, probeRooms, targets[t].roomProtocol, load));
        int first = probeRooms, rest = load.rooms - probeRooms;
        for (int i = 0; i < threads; ++i) {
            int rooms = rest / threads + (i < rest % threads ? 1 : 0);
            if (rooms == 0) continue;
            int phase = frames ? i * load.clientTickMicros / kFrameGroups : -1;
            side.push_back(std::make_unique<Generator>(targets[t].port, first, rooms, targets[t].roomProtocol, load, phase));
            first += rooms;
        }
    }
    std::atomic<bool> stop{false}, go{false};
    std::atomic<int32_t> from{INT32_MAX};
    std::vector<std::thread> workers;
    // Connections open at kConnectsPerSecond in all, shared by the generators.
    constexpr int kConnectsPerSecond = 2000;
    size_t generatorCount = 0;
    for (auto& side : generators) generatorCount += side.size();
    auto connectEvery = static_cast<int32_t>(generatorCount * 1000000 / kConnectsPerSecond);
    Placement placement(load.pinRelays ? targets.size() : 0);
    for (size_t t = 0; t < targets.size(); ++t) placement.PinRelay(*targets[t].thread, t, 0);
    for (auto& side : generators)
        for (auto& g : side) {
            workers.emplace_back([&, gen = g.get()] { gen->Run(stop, go, from, connectEvery); });
            placement.PinLoad(workers.back());
        }

    std::vector<Result> results(targets.size());
    auto ready = [&](size_t t) {
        return std::all_of(generators[t].begin(), generators[t].end(), [](auto& g) { return g->AllReady(); });
    };
    auto allReady = [&] {
        for (size_t t = 0; t < targets.size(); ++t)
            if (!ready(t)) return false;
        return true;
    };
    int32_t giveUp = Micros() + 60000000;
    while (Micros() < giveUp && !allReady()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (size_t t = 0; t < targets.size(); ++t) results[t].ready = ready(t);
    if (!allReady()) {
        stop = true;
        for (auto& w : workers) w.join();
        return results;
    }
    go = true;
    int32_t windowMicros = static_cast<int32_t>(load.seconds * 1e6);
    int32_t start = Micros() + static_cast<int32_t>(load.warmup * 1e6);
    from = start;
    while (Micros() < start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::vector<double>> cpuAt(targets.size());
    std::vector<std::vector<TransportSample>> transportAt(targets.size());
    auto sampleCpu = [&] {
        for (size_t t = 0; t < targets.size(); ++t) {
            cpuAt[t].push_back(ThreadCpuSeconds(*targets[t].thread));
            transportAt[t].push_back(targets[t].transport ? targets[t].transport() : TransportSample{});
        }
    };
    sampleCpu();
    for (int w = 1; w <= load.windows; ++w) {
        while (Micros() < start + w * windowMicros) std::this_thread::sleep_for(std::chrono::microseconds(200));
        sampleCpu();
        for (size_t t = 0; t < targets.size(); ++t) placement.PinRelay(*targets[t].thread, t, w);
    }
    // Let the last messages of the windows arrive before stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (auto& w : workers) w.join();

    for (size_t t = 0; t < targets.size(); ++t) {
        for (int w = 0; w < load.windows; ++w) {
            std::vector<int32_t> all;
            uint64_t received = 0, sent = 0, reliableReceived = 0, reliableSent = 0;
            for (auto& g : generators[t]) {
                all.insert(all.end(), g->latencies[w].begin(), g->latencies[w].end());
                received += g->receivedCount[w];
                sent += g->sentCount[w];
                reliableReceived += g->reliableReceived[w];
                reliableSent += g->reliableSent[w];
            }
            Window window;
            window.wallSeconds = load.seconds;
            window.delivered = received / load.seconds;
            window.sentPerSecond = sent * (load.roomSize - 1) / load.seconds;  // each to every other member
            if (reliableSent > 0)
                window.reliableShare = static_cast<double>(reliableReceived) / (reliableSent * (load.roomSize - 1));
            window.relayCpuSeconds = cpuAt[t][w + 1] - cpuAt[t][w];
            const TransportSample &from = transportAt[t][w], &to = transportAt[t][w + 1];
            window.datagramsPerSecond = (to.datagrams - from.datagrams) / load.seconds;
            window.bytesPerSecond = (to.bytes - from.bytes) / load.seconds;
            window.sendCallsPerSecond = (to.sendCalls - from.sendCalls) / load.seconds;
            window.receiveCallsPerSecond = (to.receiveCalls - from.receiveCalls) / load.seconds;
            window.medianMs = Percentile(all, 0.5);
            window.p99Ms = Percentile(all, 0.99);
            results[t].windows.push_back(window);
        }
    }
    return results;
}

double sendTickSeconds = server::ServerSettings{}.sendTickSeconds;  // or from --send-tick-ms
double acknowledgementHoldSeconds = server::ServerSettings{}.acknowledgementHoldSeconds;  // or from --ack-hold-ms

server::ServerSettings BenchSettings() {
    server::ServerSettings settings;
    settings.sendTickSeconds = sendTickSeconds;
    settings.acknowledgementHoldSeconds = acknowledgementHoldSeconds;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.maxPlayers = 4000;
    settings.maxPeersPerAddress = ENET_PROTOCOL_MAXIMUM_PEER_ID;
    settings.maxRooms = 4000;
    settings.statusIntervalSeconds = 0;
    return settings;
}

// The room server on its own thread, polled as its Run loop does (without the shutdown's wait
// for clients that have already stopped).
class RoomServerThread {
public:
    RoomServerThread() : host(BenchSettings()) {
        host.Start();
        thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "room-server");  // for profilers
            while (!stop) host.Poll(5, server::SteadySeconds());
        });
    }
    ~RoomServerThread() {
        stop = true;
        thread.join();
    }
    Target AsTarget() {
        return {host.Port(), &thread, true, [this] {
                    const auto& t = host.Transport();
                    return TransportSample{static_cast<double>(t.datagramsSent + t.datagramsReceived),
                                           static_cast<double>(t.bytesSent + t.bytesReceived),
                                           static_cast<double>(t.sendCalls), static_cast<double>(t.receiveCalls)};
                }};
    }

private:
    server::ServerHost host;
    std::atomic<bool> stop{false};
    std::thread thread;
};

class BareRelayThread {
public:
    explicit BareRelayThread(bool batched)
        : relay(batched, BenchSettings().sendTickSeconds, BenchSettings().acknowledgementHoldSeconds), thread([this] {
              pthread_setname_np(pthread_self(), "bare-relay");  // for profilers
              relay.Run(stop);
          }) {}
    ~BareRelayThread() {
        stop = true;
        thread.join();
    }
    Target AsTarget() { return {relay.port, &thread, false, {}}; }

private:
    BareRelay relay;
    std::atomic<bool> stop{false};
    std::thread thread;
};

Result RunRoomServer(const Load& load) {
    RoomServerThread server;
    return Measure({server.AsTarget()}, load).front();
}

Result RunBareRelay(const Load& load) {
    BareRelayThread relay(true);
    return Measure({relay.AsTarget()}, load).front();
}

Result RunPlainBareRelay(const Load& load) {
    BareRelayThread relay(false);
    return Measure({relay.AsTarget()}, load).front();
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

// Every window held p99 under 5 ms with every reliable message delivered (the last ones sent
// have 100 ms to arrive). Unreliable streams are not counted: the transport thins them to a
// peer whose round trip wavers, as it does to clients that acknowledge once a frame.
bool Holds(const Result& r) {
    return r.ready && !r.windows.empty() && std::all_of(r.windows.begin(), r.windows.end(), [](const Window& w) {
               return w.p99Ms < 5.0 && w.reliableShare >= 1.0;
           });
}

// Every window delivered what was offered (all but a few unreliable messages, every reliable one)
// without the thread working all of the time: the load settles where it is.
bool Carries(const Result& r) {
    return r.ready && !r.windows.empty() && std::all_of(r.windows.begin(), r.windows.end(), [](const Window& w) {
               return w.delivered >= 0.995 * w.sentPerSecond && w.reliableShare >= 1.0 && w.Busy() < 0.97;
           });
}

std::vector<double> Each(const Result& r, double (*value)(const Window&)) {
    std::vector<double> out;
    for (const Window& w : r.windows) out.push_back(value(w));
    return out;
}

// A value of each pair of windows measured at the same time.
std::vector<double> Paired(const Result& a, const Result& b, double (*value)(const Window&, const Window&)) {
    std::vector<double> out;
    for (size_t w = 0; w < std::min(a.windows.size(), b.windows.size()); ++w) out.push_back(value(a.windows[w], b.windows[w]));
    return out;
}

void PrintSpread(const char* what, Spread s, const char* unit) {
    std::printf("  %-34s min %10.3f  median %10.3f  max %10.3f %s\n", what, s.min, s.median, s.max, unit);
}

// The relays under the same load at the same time: the bare relay batched as the room server
// is, the room server, and with `plain` also the bare relay on the transport's plain loop;
// false when some relay's rooms did not all form.
bool RunAll(const Load& load, Result& bare, Result& room, Result* plain) {
    BareRelayThread bareRelay(true);
    RoomServerThread roomServer;
    std::optional<BareRelayThread> plainRelay;
    std::vector<Target> targets{bareRelay.AsTarget(), roomServer.AsTarget()};
    if (plain) targets.push_back(plainRelay.emplace(false).AsTarget());
    std::vector<Result> results = Measure(targets, load);
    bare = results[0];
    room = results[1];
    if (plain) *plain = results[2];
    bool ready = std::all_of(results.begin(), results.end(), [](const Result& r) { return r.ready; });
    if (!ready) std::printf("  not every room formed: no figures from this run\n");
    return ready;
}

}  // namespace

int main(int argc, char** argv) {
    Load saturation;
    saturation.rooms = 500;
    saturation.warmup = 1.0;
    saturation.seconds = 1.0;
    saturation.pinRelays = true;
    saturation.windows = 11;  // a virtual machine's processors vary by a quarter from one second to the next
    // Offered messages per client per second, two streamed for each call, climbed while both relays
    // carry them (the last one is beyond one relay thread on any machine measured).
    std::vector<int> saturationSteps{50, 60, 70, 80, 90, 100, 115, 130, 150, 175, 200, 250};
    Load latency;  // 2 x (25 + 15) x 500 = 40k msgs/s, well within one thread
    latency.seconds = 1.0;
    latency.windows = 5;
    bool capacityLadder = false;
    int maxRooms = 2000;
    int profilePlayers = 0;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        bool hasValue = i + 1 < argc;
        if (flag == "--capacity") capacityLadder = true;
        if (!hasValue) continue;
        if (flag == "--rooms") saturation.rooms = latency.rooms = std::atoi(argv[i + 1]);
        if (flag == "--windows") saturation.windows = latency.windows = std::max(5, std::atoi(argv[i + 1]));
        if (flag == "--window-seconds") saturation.seconds = latency.seconds = std::atof(argv[i + 1]);
        if (flag == "--profile-players") profilePlayers = std::atoi(argv[i + 1]);
        if (flag == "--send-tick-ms") sendTickSeconds = std::atof(argv[i + 1]) / 1000;
        if (flag == "--ack-hold-ms") acknowledgementHoldSeconds = std::atof(argv[i + 1]) / 1000;
        if (flag == "--max-rooms") maxRooms = std::min(std::atoi(argv[i + 1]), (ENET_PROTOCOL_MAXIMUM_PEER_ID - 64) / 2);
    }
    vh::protocol::InitializeTransport();
    if (profilePlayers > 0) {
        // Only the room server at one load of the capacity ladder (client frames), for a profiler.
        Load load;
        load.streamHz = load.rpcHz = 50;
        load.clientTickMicros = 20000;
        load.clientFrames = true;
        load.rooms = profilePlayers / 2;
        load.warmup = 0.4;
        load.seconds = 1.0;
        load.windows = 10;
        Result r = RunRoomServer(load);
        for (const Window& w : r.windows)
            std::printf("delivered %.3f reliable %.4f p99 %.2f ms busy %.2f, per player %.0f datagrams/s, "
                        "%.1f send calls/s, %.1f receive calls/s\n",
                        w.delivered / w.sentPerSecond, w.reliableShare, w.p99Ms, w.Busy(),
                        w.datagramsPerSecond / profilePlayers, w.sendCallsPerSecond / profilePlayers,
                        w.receiveCallsPerSecond / profilePlayers);
        return 0;
    }
    std::printf("Vornhelm room service on loopback, one relay thread each, windows of %.1f s (%d at saturation, %d for "
                "latency)\n\n",
                saturation.seconds, saturation.windows, latency.windows);
    std::vector<std::pair<std::string, double>> figures;

    // The ladder's steps are short; the windows of the highest step carried are then measured
    // whole, a step lower if the longer run does not carry it.
    Result bare, room, plain;
    auto offer = [](Load& load, int offered) {
        load.streamHz = offered * 2 / 3;
        load.rpcHz = offered - load.streamHz;
    };
    size_t carried = 0;
    for (size_t step = 0; step < saturationSteps.size(); ++step) {
        Load probe = saturation;
        offer(probe, saturationSteps[step]);
        probe.warmup = 0.5;
        probe.seconds = 0.5;
        probe.windows = 2;
        if (!RunAll(probe, bare, room, nullptr) || !Carries(bare) || !Carries(room)) break;
        carried = step;
    }
    bool measured = false;
    for (size_t step = carried + 1; step-- > 0 && !measured;) {
        offer(saturation, saturationSteps[step]);
        measured = RunAll(saturation, bare, room, nullptr) && Carries(bare) && Carries(room);
    }
    std::printf("saturation: %d rooms x 2 clients, each offering the most both relays carry whole: %d msgs/s\n",
                saturation.rooms, saturation.streamHz + saturation.rpcHz);
    if (!measured) std::printf("  not even the lowest step was carried whole: measured at it anyway\n");
    if (bare.ready && room.ready) {
        auto perCpu = [](const Window& w) { return w.MessagesPerCpuSecond(); };
        auto busy = [](const Window& w) { return w.Busy(); };
        std::vector<double> ratios = Paired(room, bare, [](const Window& r, const Window& b) {
            return r.MessagesPerCpuSecond() / b.MessagesPerCpuSecond();
        });
        Spread roomRate = SpreadOf(Each(room, perCpu)), bareRate = SpreadOf(Each(bare, perCpu));
        PrintSpread("bare relay msgs per CPU second", bareRate, "");
        PrintSpread("room server msgs per CPU second", roomRate, "");
        PrintSpread("bare relay thread busy", SpreadOf(Each(bare, busy)), "(1: saturated)");
        PrintSpread("room server thread busy", SpreadOf(Each(room, busy)), "(1: saturated)");
        PrintSpread("delivered share, room server",
                    SpreadOf(Each(room, [](const Window& w) { return w.delivered / w.sentPerSecond; })), "");
        Spread ratio = SpreadOf(ratios);
        PrintSpread("ratio room/bare, window by window", ratio, "(target at least 0.9)");
        std::printf("\n");
        figures.emplace_back("relay_saturation_msgs_per_client", saturation.streamHz + saturation.rpcHz);
        figures.emplace_back("relay_msgs_per_cpu_s_bare", bareRate.median);
        figures.emplace_back("relay_msgs_per_cpu_s_room", roomRate.median);
        figures.emplace_back("relay_msgs_per_cpu_s_ratio", ratio.median);
        figures.emplace_back("relay_msgs_per_cpu_s_ratio_min", ratio.min);
        figures.emplace_back("relay_busy_share_room", SpreadOf(Each(room, busy)).median);
    }

    std::printf("latency: %d rooms x 2 clients, %d Hz stream + %d calls/s each\n", latency.rooms, latency.streamHz,
                latency.rpcHz);
    if (RunAll(latency, bare, room, &plain)) {
        auto p50 = [](const Window& w) { return w.medianMs; };
        auto p99 = [](const Window& w) { return w.p99Ms; };
        auto addedP99Of = [](const Window& r, const Window& b) { return r.p99Ms - b.p99Ms; };
        std::vector<double> added = Paired(room, bare, addedP99Of);
        Spread roomP99 = SpreadOf(Each(room, p99)), bareP99 = SpreadOf(Each(bare, p99));
        PrintSpread("plain bare relay median latency", SpreadOf(Each(plain, p50)), "ms");
        PrintSpread("bare relay median latency", SpreadOf(Each(bare, p50)), "ms");
        PrintSpread("room server median latency", SpreadOf(Each(room, p50)), "ms");
        PrintSpread("plain bare relay p99 latency", SpreadOf(Each(plain, p99)), "ms");
        PrintSpread("bare relay p99 latency", bareP99, "ms");
        PrintSpread("room server p99 latency", roomP99, "ms");
        Spread addedP99 = SpreadOf(added);
        Spread batchingP99 = SpreadOf(Paired(bare, plain, addedP99Of));
        PrintSpread("added p99 by the send batch", batchingP99, "ms (batched bare relay over plain)");
        PrintSpread("added p99 by the room server", addedP99, "ms (over the batched bare relay; target under 1 ms)");
        PrintSpread("room server over plain bare relay", SpreadOf(Paired(room, plain, addedP99Of)), "ms");
        std::printf("\n");
        figures.emplace_back("relay_added_p99_ms_by_batching", batchingP99.median);
        figures.emplace_back("relay_p99_ms_bare", bareP99.median);
        figures.emplace_back("relay_p99_ms_room", roomP99.median);
        figures.emplace_back("relay_added_p99_ms", addedP99.median);
        figures.emplace_back("relay_added_p99_ms_max", addedP99.max);
    }

    double perRoom = LogicBytesPerRoom(1000);
    std::printf("memory: %.0f bytes of room logic per 2-player room (2 guns, 4 kept calls), plus %zu bytes of\n"
                "        transport per connection slot\n\n",
                perRoom, sizeof(ENetPeer));
    figures.emplace_back("room_logic_bytes_per_room2", perRoom);

    if (capacityLadder) {
        // 100 messages per player per second, half of them reliable, each its own packet: sent
        // alone as each falls due, or those of a client's 20 ms tick together.
        Load capacity;
        capacity.streamHz = 50;
        capacity.rpcHz = 50;
        capacity.warmup = 0.4;
        capacity.seconds = 0.8;
        capacity.windows = 3;
        std::printf("capacity at 100 msgs per player per second (half reliable), holding = p99 < 5 ms and every reliable "
                    "message delivered, in each of %d windows:\n", capacity.windows);
        struct Ladder {
            const char* name;
            int roomSize;
            int clientTickMicros;
            bool clientFrames;
            Result (*run)(const Load&);
            const char* figure;
            int held = 0;
            bool done = false;
            double bytesPerPlayer = 0, datagramsPerPlayer = 0, callsPerPlayer = 0, receiveCallsPerPlayer = 0;
            double playersPerCpuSecond = 0;  // players over the relay's CPU share, at the largest step counted
            bool failed = false;             // a step did not hold
        };
        // "frames": the clients' messages and acknowledgements of a 20 ms tick in one datagram, as
        // the client library sends them; "ticks": the messages of a tick together, the
        // acknowledgements within a millisecond; "alone": every message its own datagram.
        Ladder ladders[] = {
            {"room server, frames, rooms of 2", 2, 20000, true, RunRoomServer, "ccu_per_core_room2"},
            {"bare relay, frames", 2, 20000, true, RunBareRelay, "ccu_per_core_room2_bare"},
            {"plain bare relay, frames", 2, 20000, true, RunPlainBareRelay, "ccu_per_core_room2_bare_plain"},
            {"room server, frames, rooms of 6", 6, 20000, true, RunRoomServer, "ccu_per_core_room6"},
            {"room server, ticks, rooms of 2", 2, 20000, false, RunRoomServer, "ccu_per_core_room2_ticks"},
            {"room server, messages alone", 2, 0, false, RunRoomServer, "ccu_per_core_room2_single"},
            {"plain bare relay, messages alone", 2, 0, false, RunPlainBareRelay, "ccu_per_core_room2_single_bare_plain"},
        };
        // Each ladder climbs while its relay delivers every reliable message below saturation; it
        // holds up to the first step that misses. A run that misses is tried once more: on a
        // shared machine the scheduler can stall one run.
        for (int players : {240, 480, 720, 960, 1200, 1440, 1560, 1680, 1800, 1920, 2040, 2160, 2280, 2400, 2700, 3000, 3600}) {
            for (Ladder& l : ladders) {
                if (l.done || players > 2 * maxRooms) continue;
                capacity.roomSize = l.roomSize;
                capacity.rooms = players / l.roomSize;
                capacity.clientTickMicros = l.clientTickMicros;
                capacity.clientFrames = l.clientFrames;
                Result r = l.run(capacity);
                if (r.ready && !Holds(r) && !l.failed) r = l.run(capacity);
                if (!r.ready) {
                    std::printf("  %-34s %5d players: not every room formed\n", l.name, players);
                    l.done = true;
                    continue;
                }
                Spread p99 = SpreadOf(Each(r, [](const Window& w) { return w.p99Ms; }));
                Spread share = SpreadOf(Each(r, [](const Window& w) { return w.delivered / w.sentPerSecond; }));
                Spread reliable = SpreadOf(Each(r, [](const Window& w) { return w.reliableShare; }));
                std::printf("  %-34s %5d players: delivered %.3f, reliable %.4f (min), p99 min %6.2f median %6.2f "
                            "max %6.2f ms, busy %.2f  %s\n",
                            l.name, players, share.min, reliable.min, p99.min, p99.median, p99.max, r.First().Busy(),
                            Holds(r) ? "holds" : "does not hold");
                std::fflush(stdout);
                // A step that delivered every reliable message below saturation tells the relay's CPU
                // per player even where the machine's scheduling spoils the latency: the ladder
                // climbs on such steps, and takes traffic and CPU per player from the largest.
                double busy = SpreadOf(Each(r, [](const Window& w) { return w.Busy(); })).median;
                bool counts = std::all_of(r.windows.begin(), r.windows.end(), [](const Window& w) {
                    return w.reliableShare >= 1.0;
                }) && busy < 0.9;
                if (counts || l.bytesPerPlayer == 0) {
                    l.bytesPerPlayer = SpreadOf(Each(r, [](const Window& w) { return w.bytesPerSecond; })).median / players;
                    l.datagramsPerPlayer =
                        SpreadOf(Each(r, [](const Window& w) { return w.datagramsPerSecond; })).median / players;
                    l.callsPerPlayer = SpreadOf(Each(r, [](const Window& w) { return w.sendCallsPerSecond; })).median / players;
                    l.receiveCallsPerPlayer =
                        SpreadOf(Each(r, [](const Window& w) { return w.receiveCallsPerSecond; })).median / players;
                }
                if (counts) l.playersPerCpuSecond = players / busy;
                if (Holds(r) && !l.failed) l.held = players;
                l.failed |= !Holds(r);
                if (!counts) l.done = true;
            }
        }
        for (const Ladder& l : ladders) {
            std::printf("  %-34s holds %d players on one thread; %.0f players per CPU second of it", l.name, l.held,
                        l.playersPerCpuSecond);
            if (l.bytesPerPlayer > 0)
                std::printf(" (per player per second through the server: %.0f bytes, %.0f datagrams, %.1f send calls, "
                            "%.1f receive calls)",
                            l.bytesPerPlayer, l.datagramsPerPlayer, l.callsPerPlayer, l.receiveCallsPerPlayer);
            std::printf("\n");
            figures.emplace_back(l.figure, l.held);
            figures.emplace_back(std::string(l.figure) + "_by_cpu", l.playersPerCpuSecond);
        }
        if (ladders[2].held > 0)
            std::printf("  room server over the plain bare relay, frames: %.2fx the players, %.2fx per CPU second\n",
                        static_cast<double>(ladders[0].held) / ladders[2].held,
                        ladders[0].playersPerCpuSecond / ladders[2].playersPerCpuSecond);
        std::printf("\n");
        figures.emplace_back("server_bytes_per_player", ladders[0].bytesPerPlayer);
        figures.emplace_back("server_datagrams_per_player", ladders[0].datagramsPerPlayer);
        figures.emplace_back("server_send_calls_per_player", ladders[0].callsPerPlayer);
        figures.emplace_back("server_receive_calls_per_player", ladders[0].receiveCallsPerPlayer);
        figures.emplace_back("server_datagrams_per_player_ticks", ladders[4].datagramsPerPlayer);
        figures.emplace_back("server_datagrams_per_player_single", ladders[5].datagramsPerPlayer);
    }

    for (auto& [name, value] : figures) std::printf("figure %s %.4g\n", name.c_str(), value);
    return 0;
}
