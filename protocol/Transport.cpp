#include "protocol/Transport.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <enet/enet.h>

#include "protocol/Protocol.h"

namespace vh::protocol {

namespace {

// A transport datagram starts with the peer field (the flags in its top bits) and, when one of
// its commands asks for an acknowledgement, the time it was sent; its commands follow.
constexpr uint16_t kSentTimeFlag = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
constexpr uint16_t kCompressedFlag = ENET_PROTOCOL_HEADER_FLAG_COMPRESSED;
constexpr size_t kShortHeader = 2, kLongHeader = 4;
// A datagram made of two stays within what the transport itself sends on any path.
constexpr size_t kMaxMergedBytes = ENET_HOST_DEFAULT_MTU;
// Sent before the batch closes when this much is held.
constexpr size_t kMaxHeldDatagrams = 1024;
constexpr size_t kMaxHeldBytes = 1 << 20;
constexpr unsigned kDatagramsPerCall = 64;

static_assert(sizeof(ENetBuffer) == sizeof(iovec) && offsetof(ENetBuffer, data) == offsetof(iovec, iov_base) &&
                  offsetof(ENetBuffer, dataLength) == offsetof(iovec, iov_len),
              "the transport's buffers are the system's scatter list");

sockaddr_in ToSockaddr(const ENetAddress& address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.port);
    to.sin_addr.s_addr = address.host;  // the transport keeps it in network order
    return to;
}

// One datagram, as the transport's own send would have it leave: bytes sent, 0 when the
// socket would block, -1 on an error.
int SendNow(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
    msghdr message{};
    sockaddr_in to{};
    if (address) {
        to = ToSockaddr(*address);
        message.msg_name = &to;
        message.msg_namelen = sizeof(to);
    }
    message.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
    message.msg_iovlen = bufferCount;
    ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0) return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? 0 : -1;
    return static_cast<int>(sent);
}

double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// True when every command of a datagram's commands acknowledges a message: the datagram owes
// the peer nothing but news of what arrived. Acknowledgements of the connection's own commands
// (connecting, pings, disconnecting: on the transport's control channel) do not count, as the
// peer's connection waits on them.
bool AcknowledgesMessagesOnly(const uint8_t* commands, size_t length) {
    constexpr uint8_t kControlChannel = 0xFF;
    if (length == 0 || length % sizeof(ENetProtocolAcknowledge) != 0) return false;
    for (size_t at = 0; at < length; at += sizeof(ENetProtocolAcknowledge))
        if ((commands[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE ||
            commands[at + 1] == kControlChannel)
            return false;
    return true;
}

// Something kept for one socket past a batch; what it keeps goes when the socket closes.
struct SocketBound {
    // Atomic: any thread may close a socket of its own while the owner's thread works.
    std::atomic<ENetSocket> socket{ENET_SOCKET_NULL};
    virtual void Forget() = 0;

protected:
    ~SocketBound() = default;
};

// Everything kept for sockets in the process. Never destroyed: a socket may close during the
// process's exit.
struct SocketBounds {
    std::mutex mutex;
    std::vector<SocketBound*> all;

    static SocketBounds& Get() {
        static auto* live = new SocketBounds;
        return *live;
    }
    void Add(SocketBound* bound) {
        std::lock_guard lock(mutex);
        all.push_back(bound);
    }
    void Remove(SocketBound* bound) {
        std::lock_guard lock(mutex);
        std::erase(all, bound);
    }
    void Closed(ENetSocket socket) {
        std::lock_guard lock(mutex);
        for (SocketBound* bound : all)
            if (bound->socket == socket) {
                bound->Forget();
                bound->socket = ENET_SOCKET_NULL;
            }
    }
};

}  // namespace

struct HeldAcknowledgements::Store : SocketBound {
    static constexpr size_t kMaxBytes = 256;  // a longer datagram of acknowledgements leaves at once
    struct Kept {
        uint64_t peer = 0;
        sockaddr_in to{};
        double deadline = 0;
        size_t length = 0;
    };
    double holdSeconds = 0;
    std::vector<Kept> kept;
    std::vector<std::array<uint8_t, kMaxBytes>> bytes;  // by kept datagram
    std::unordered_map<uint64_t, uint32_t> byPeer;      // its index in `kept`

    // False when it cannot be kept: too long, or one is kept for the peer already.
    bool Keep(uint64_t peer, const sockaddr_in& to, double deadline, const uint8_t* data, size_t length) {
        if (length > kMaxBytes || !byPeer.emplace(peer, static_cast<uint32_t>(kept.size())).second) return false;
        kept.push_back({peer, to, deadline, length});
        std::memcpy(bytes.emplace_back().data(), data, length);
        return true;
    }
    // The kept datagram of a peer, or -1.
    long Find(uint64_t peer) const {
        if (kept.empty()) return -1;
        auto found = byPeer.find(peer);
        return found == byPeer.end() ? -1 : static_cast<long>(found->second);
    }
    void Remove(size_t index) {
        byPeer.erase(kept[index].peer);
        if (index + 1 != kept.size()) {
            kept[index] = kept.back();
            bytes[index] = bytes.back();
            byPeer[kept[index].peer] = static_cast<uint32_t>(index);
        }
        kept.pop_back();
        bytes.pop_back();
    }
    void Forget() override {
        kept.clear();
        bytes.clear();
        byPeer.clear();
    }
};

namespace {

// By peer key, a held datagram's index: open addressing, emptied at once by a new stamp, so that
// a batch's lookups allocate nothing.
class RiderIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t Find(uint64_t key) const {
        const Slot& slot = slots[SlotOf(key)];
        return slot.stamp == stamp ? slot.datagram : kNone;
    }
    // `datagram` kNone: none for that key.
    void Set(uint64_t key, uint32_t datagram) {
        Slot& slot = slots[SlotOf(key)];
        if (slot.stamp != stamp) {
            slot = {key, stamp, datagram};
            if (++used * 2 > slots.size()) Grow();
            return;
        }
        slot.datagram = datagram;
    }
    void Clear() {
        used = 0;
        if (++stamp != 0) return;
        for (Slot& slot : slots) slot.stamp = 0;
        stamp = 1;
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t stamp = 0;  // the slot is in use when it is the index's
        uint32_t datagram = kNone;
    };

    // The key's slot, or the free slot where it would go.
    size_t SlotOf(uint64_t key) const {
        size_t mask = slots.size() - 1;
        size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots[at].stamp == stamp && slots[at].key != key) at = (at + 1) & mask;
        return at;
    }
    void Grow() {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.stamp == stamp) slots[SlotOf(slot.key)] = slot;
    }

    std::vector<Slot> slots = std::vector<Slot>(1024);  // a power of two
    uint32_t stamp = 1;
    size_t used = 0;
};

// The datagrams of the batch open on this thread.
struct HeldDatagrams {
    struct Datagram {
        size_t offset = 0, length = 0;  // in `bytes`; length 0: it rode inside a later one
        size_t header = 0;              // bytes before its first command
        sockaddr_in to{};
        uint64_t peer = 0;              // address and peer field, when it may carry or ride
        bool acknowledgesOnly = false;  // every command is an acknowledgement
        double deadline = 0;            // kept from an earlier batch: when it must leave
    };

    bool open = false;
    ENetSocket socket = ENET_SOCKET_NULL;
    bool mayMerge = true;
    BatchTotals* totals = nullptr;
    HeldAcknowledgements::Store* kept = nullptr;  // where acknowledgements wait past the batch
    std::vector<uint8_t> bytes;
    std::vector<Datagram> datagrams;
    // By peer (address and peer field): the last held datagram that needs no acknowledgement.
    RiderIndex mergeable;
    std::vector<mmsghdr> messages;
    std::vector<iovec> pieces;

    int Hold(const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
        if (!address) return SendNow(socket, address, buffers, bufferCount);
        size_t length = 0;
        for (size_t i = 0; i < bufferCount; ++i) length += buffers[i].dataLength;
        if (datagrams.size() >= kMaxHeldDatagrams || bytes.size() + 2 * length > kMaxHeldBytes) SendAll();

        size_t offset = bytes.size();
        bytes.resize(offset + length);
        size_t at = offset;
        for (size_t i = 0; i < bufferCount; ++i) {
            std::memcpy(bytes.data() + at, buffers[i].data, buffers[i].dataLength);
            at += buffers[i].dataLength;
        }
        Datagram datagram{offset, length, 0, ToSockaddr(*address)};
        if (!mayMerge || length < kShortHeader) {
            datagrams.push_back(datagram);
            return static_cast<int>(length);
        }
        uint16_t field = static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
        datagram.header = field & kSentTimeFlag ? kLongHeader : kShortHeader;
        if ((field & kCompressedFlag) || length < datagram.header) {
            datagrams.push_back(datagram);
            return static_cast<int>(length);
        }
        uint64_t peer = uint64_t{address->host} << 32 | uint64_t{address->port} << 16 |
                        (field & ~(kSentTimeFlag | kCompressedFlag));
        datagram.peer = peer;
        datagram.acknowledgesOnly =
            !(field & kSentTimeFlag) && AcknowledgesMessagesOnly(bytes.data() + offset + datagram.header, length - datagram.header);
        if (kept)
            if (long index = kept->Find(peer); index >= 0) TakeBack(static_cast<size_t>(index));
        uint32_t earlier = mergeable.Find(peer);
        if (earlier != RiderIndex::kNone) {
            Datagram& rider = datagrams[earlier];
            size_t riderCommands = rider.length - rider.header;
            if (length + riderCommands <= kMaxMergedBytes) {
                // This datagram's header, the earlier one's commands, then its own.
                size_t merged = bytes.size();
                bytes.resize(merged + length + riderCommands);
                uint8_t* out = bytes.data() + merged;
                std::memcpy(out, bytes.data() + offset, datagram.header);
                std::memcpy(out + datagram.header, bytes.data() + rider.offset + rider.header, riderCommands);
                std::memcpy(out + datagram.header + riderCommands, bytes.data() + offset + datagram.header,
                            length - datagram.header);
                datagram.offset = merged;
                datagram.length += riderCommands;
                datagram.acknowledgesOnly = datagram.acknowledgesOnly && rider.acknowledgesOnly;
                datagram.deadline = rider.deadline;
                rider.length = 0;
                if (totals) ++totals->merged;
            }
            mergeable.Set(peer, RiderIndex::kNone);
        }
        if (!(field & kSentTimeFlag)) mergeable.Set(peer, static_cast<uint32_t>(datagrams.size()));
        datagrams.push_back(datagram);
        return static_cast<int>(length);
    }

    // The datagram `kept` keeps at `index`, held again as if just sent, so that a datagram to
    // the same peer carries it or it leaves with the batch.
    void TakeBack(size_t index) {
        const auto& k = kept->kept[index];
        size_t offset = bytes.size();
        bytes.insert(bytes.end(), kept->bytes[index].begin(), kept->bytes[index].begin() + static_cast<long>(k.length));
        mergeable.Set(k.peer, static_cast<uint32_t>(datagrams.size()));
        datagrams.push_back({offset, k.length, kShortHeader, k.to, k.peer, true, k.deadline});
        kept->Remove(index);
    }

    // Sends every held datagram in order, but for the acknowledgements the batch may keep until
    // their deadline; one that fails is lost, as a datagram on the wire may be.
    void SendAll() {
        messages.clear();
        pieces.clear();
        double now = kept ? SteadyNow() : 0;
        if (kept)
            for (size_t i = kept->kept.size(); i-- > 0;)
                if (kept->kept[i].deadline <= now) TakeBack(i);
        // Each message points at its piece: the pieces may not move once the first is taken,
        // so room for every datagram (those just taken back too) is made first.
        pieces.reserve(datagrams.size());
        for (Datagram& d : datagrams) {
            if (d.length == 0) continue;
            if (kept && d.acknowledgesOnly) {
                if (d.deadline == 0) {
                    d.deadline = now + kept->holdSeconds;
                    if (totals) ++totals->kept;
                }
                if (d.deadline > now && kept->Keep(d.peer, d.to, d.deadline, bytes.data() + d.offset, d.length)) continue;
            }
            pieces.push_back({bytes.data() + d.offset, d.length});
            mmsghdr m{};
            m.msg_hdr.msg_name = &d.to;
            m.msg_hdr.msg_namelen = sizeof(d.to);
            m.msg_hdr.msg_iov = &pieces.back();
            m.msg_hdr.msg_iovlen = 1;
            messages.push_back(m);
        }
        size_t next = 0;
        while (next < messages.size()) {
            unsigned count = static_cast<unsigned>(std::min<size_t>(kDatagramsPerCall, messages.size() - next));
            int sent = sendmmsg(socket, messages.data() + next, count, MSG_NOSIGNAL);
            if (totals) ++totals->calls;
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) {
                ++next;  // this one could not leave: skip it
                continue;
            }
            next += static_cast<size_t>(sent);
            if (totals) totals->datagrams += static_cast<uint64_t>(sent);
        }
        bytes.clear();
        datagrams.clear();
        mergeable.Clear();
    }
};

thread_local HeldDatagrams held;

// The receive batch open on this thread, if any.
thread_local ReceiveQueue::Buffers* reading = nullptr;

}  // namespace

// A queue's datagrams: one system call fills up to kDatagramsPerCall slots, each as large as the
// largest datagram the transport reads.
struct ReceiveQueue::Buffers : SocketBound {
    static constexpr size_t kSlotBytes = ENET_PROTOCOL_MAXIMUM_MTU;

    std::vector<uint8_t> bytes = std::vector<uint8_t>(kDatagramsPerCall * kSlotBytes);
    std::array<mmsghdr, kDatagramsPerCall> messages{};
    std::array<iovec, kDatagramsPerCall> pieces{};
    std::array<sockaddr_in, kDatagramsPerCall> from{};
    unsigned next = 0, count = 0;  // the next datagram to hand over, and how many were read
    // The last read of this batch found fewer than a full batch waiting: the socket was empty
    // then, and what arrives later waits for the next pass instead of a read that finds nothing.
    bool drained = false;
    ReceiveTotals totals;

    void Forget() override { next = count = 0; }

    // Reads what waits on the socket, up to a batch: datagrams read, 0 when none waited, -1 on
    // an error.
    int Fill() {
        next = count = 0;
        for (unsigned i = 0; i < kDatagramsPerCall; ++i) {
            pieces[i] = {bytes.data() + i * kSlotBytes, kSlotBytes};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof(from[i]);
            messages[i].msg_hdr.msg_iov = &pieces[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        int got = recvmmsg(socket, messages.data(), kDatagramsPerCall, MSG_DONTWAIT, nullptr);
        ++totals.calls;
        if (got < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
        count = static_cast<unsigned>(got);
        totals.datagrams += count;
        drained = count < kDatagramsPerCall;
        return got;
    }

    static bool Oversized(const mmsghdr& message, size_t room) {
        return (message.msg_hdr.msg_flags & MSG_TRUNC) || message.msg_len > room;
    }

    // The next datagram, as the transport's own read gives it: its length, 0 when none waits, -1
    // on an error. One larger than the transport reads is dropped (see enet_socket_receive).
    int Receive(ENetAddress* address, ENetBuffer* into, size_t intoCount) {
        size_t room = 0;
        for (size_t i = 0; i < intoCount; ++i) room += into[i].dataLength;
        const mmsghdr* message = nullptr;
        do {
            if (next == count) {
                if (drained) return 0;
                int got = Fill();
                if (got <= 0) return got;
            }
            message = &messages[next++];
        } while (Oversized(*message, room));
        const uint8_t* data = bytes.data() + (next - 1) * kSlotBytes;
        const sockaddr_in& sender = from[next - 1];
        size_t length = message->msg_len;
        for (size_t i = 0, at = 0; i < intoCount && at < length; ++i) {
            size_t piece = std::min(into[i].dataLength, length - at);
            std::memcpy(into[i].data, data + at, piece);
            at += piece;
        }
        if (address) {
            address->host = sender.sin_addr.s_addr;
            address->port = ntohs(sender.sin_port);
        }
        return static_cast<int>(length);
    }
};

ReceiveQueue::ReceiveQueue() : buffers(std::make_unique<Buffers>()) { SocketBounds::Get().Add(buffers.get()); }

ReceiveQueue::~ReceiveQueue() { SocketBounds::Get().Remove(buffers.get()); }

HeldAcknowledgements::HeldAcknowledgements(double holdSeconds) : store(std::make_unique<Store>()) {
    store->holdSeconds = holdSeconds;
    SocketBounds::Get().Add(store.get());
}

HeldAcknowledgements::~HeldAcknowledgements() { SocketBounds::Get().Remove(store.get()); }

size_t HeldAcknowledgements::Held() const { return store->kept.size(); }

double HeldAcknowledgements::NextDeadline() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& k : store->kept) next = std::min(next, k.deadline);
    return next;
}

size_t ReceiveQueue::Held() const { return buffers->count - buffers->next; }

const ReceiveTotals& ReceiveQueue::Totals() const { return buffers->totals; }

ReceiveBatch::ReceiveBatch(_ENetHost* host, ReceiveQueue& queue) {
    if (reading || !host) return;
    owns = true;
    if (queue.buffers->socket != host->socket) {
        queue.buffers->Forget();
        queue.buffers->socket = host->socket;
    }
    queue.buffers->drained = false;
    reading = queue.buffers.get();
}

ReceiveBatch::~ReceiveBatch() {
    if (owns) reading = nullptr;
}

void InitializeTransport() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) std::fputs("[net] the transport failed to initialise\n", stderr);
    });
}

void ApplyProtocolLimits(_ENetHost* host, size_t maxWaitingBytes) {
    host->maximumPacketSize = kMaxPacketBytes;
    host->maximumWaitingData = maxWaitingBytes;
}

void WaitForPass(_ENetHost* host, int timeoutMs, double tickSeconds, double& lastPassAt, const ReceiveQueue* queue,
                 const HeldAcknowledgements* acknowledgements) {
    if (queue && queue->Held() > 0) {
        lastPassAt = SteadyNow();
        return;
    }
    if (tickSeconds > 0) {
        double early = lastPassAt + tickSeconds - SteadyNow();
        if (early > 0) std::this_thread::sleep_for(std::chrono::duration<double>(early));
        lastPassAt = SteadyNow();
    }
    if (acknowledgements && acknowledgements->Held() > 0) {
        // A kept acknowledgement leaves at its deadline, traffic or not.
        double left = acknowledgements->NextDeadline() - SteadyNow();
        timeoutMs = left > 0 ? std::min(timeoutMs, static_cast<int>(std::ceil(left * 1000))) : 0;
    }
    if (timeoutMs > 0) {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &condition, static_cast<enet_uint32>(timeoutMs));
    }
}

SendBatch::SendBatch(_ENetHost* host, BatchTotals* totals, HeldAcknowledgements* acknowledgements) {
    if (held.open || !host) return;
    owns = true;
    held.open = true;
    held.socket = host->socket;
    held.mayMerge = host->checksum == nullptr && host->compressor.context == nullptr && host->compressor.compress == nullptr;
    held.totals = totals;
    if (acknowledgements && held.mayMerge) {
        HeldAcknowledgements::Store& store = *acknowledgements->store;
        if (store.socket != host->socket) {
            store.Forget();
            store.socket = host->socket;
        }
        held.kept = &store;
    }
}

SendBatch::~SendBatch() {
    if (!owns) return;
    held.SendAll();
    held.open = false;
    held.totals = nullptr;
    held.kept = nullptr;
}

}  // namespace vh::protocol

// The transport sends every datagram through this function: defined here, it takes the place of
// the library's own, so that a batch open on the calling thread can hold the datagram.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
    using vh::protocol::held;
    if (held.open && held.socket == socket) return held.Hold(address, buffers, bufferCount);
    return vh::protocol::SendNow(socket, address, buffers, bufferCount);
}

// The transport closes its sockets through this function, in place of the library's own: what
// was read ahead from the socket, or kept to be sent on it, goes with it.
extern "C" void enet_socket_destroy(ENetSocket socket) {
    if (socket == ENET_SOCKET_NULL) return;
    vh::protocol::SocketBounds::Get().Closed(socket);
    close(socket);
}

// The transport reads every datagram through this function, in place of the library's own: a
// receive batch open on the calling thread for this socket reads ahead in batches.
extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    using vh::protocol::reading;
    if (reading && reading->socket == socket) return reading->Receive(address, buffers, bufferCount);
    msghdr message{};
    sockaddr_in from{};
    if (address) {
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
    }
    message.msg_iov = reinterpret_cast<iovec*>(buffers);
    message.msg_iovlen = bufferCount;
    ssize_t length;
    // A datagram larger than the transport reads is no datagram of its protocol. The library's own
    // read fails the whole service call for one, before the events it read are handed out or
    // anything is sent, and prints an error: a stream of them would cost a pass and a line each.
    // It is dropped, and the next one read in its place.
    do {
        message.msg_namelen = address ? sizeof(from) : 0;
        message.msg_flags = 0;
        length = recvmsg(socket, &message, MSG_NOSIGNAL);
        if (length < 0) return errno == EWOULDBLOCK ? 0 : -1;
    } while (message.msg_flags & MSG_TRUNC);
    if (address) {
        address->host = from.sin_addr.s_addr;
        address->port = ntohs(from.sin_port);
    }
    return static_cast<int>(length);
}
