#pragma once
// The transport both ends of the room service run on (ENet over UDP), set up the same way on
// each side: one process-wide initialisation, hosts whose packet limits are the protocol's, and
// send batches that let a host's datagrams of one service pass leave together.
#include <cstddef>
#include <cstdint>
#include <memory>

struct _ENetHost;

namespace vh::protocol {

// Initialises the transport library once per process; safe from any thread.
void InitializeTransport();

// Limits a host to the protocol: no packet larger than kMaxPacketBytes is reassembled, and a
// peer's packets waiting to be handed over hold at most `maxWaitingBytes`.
void ApplyProtocolLimits(_ENetHost* host, size_t maxWaitingBytes);

class ReceiveQueue;
class HeldAcknowledgements;

// Waits before a service pass of `host`: first until `tickSeconds` after the last pass began
// (`lastPassAt`, seconds on the steady clock, updated here), then up to `timeoutMs` for traffic.
// A pass that starts no sooner than a tick after the last takes in more at once, so that a
// peer's acknowledgements and messages share datagrams more often and the transport walks its
// peers less often per message. It does not wait at all while `queue` (the host's, if it reads
// through one) holds datagrams already read, and waits for traffic no longer than the first
// deadline of the `acknowledgements` its send batches keep. Call it outside any send batch.
void WaitForPass(_ENetHost* host, int timeoutMs, double tickSeconds, double& lastPassAt,
                 const ReceiveQueue* queue = nullptr, const HeldAcknowledgements* acknowledgements = nullptr);

// Datagrams that really left a host's socket in batches, and the system calls they took.
struct BatchTotals {
    uint64_t datagrams = 0;  // sent
    uint64_t merged = 0;     // datagrams of the transport that rode inside another one instead
    uint64_t calls = 0;      // system calls that sent them
    uint64_t kept = 0;       // datagrams of acknowledgements alone kept past their batch
};

// Datagrams that carry nothing but acknowledgements, kept by a host's send batches past their
// end, each up to `holdSeconds` after its batch, so that it rides in the next datagram to the
// same peer instead of leaving alone; at its deadline it leaves alone. An acknowledgement that
// arrives later tells the peer of nothing new, and as long as it arrives before the peer next
// reads its socket the peer measures the same round trip. What is kept goes when its socket closes.
class HeldAcknowledgements {
public:
    explicit HeldAcknowledgements(double holdSeconds);
    ~HeldAcknowledgements();
    HeldAcknowledgements(const HeldAcknowledgements&) = delete;
    HeldAcknowledgements& operator=(const HeldAcknowledgements&) = delete;

    // Datagrams kept now.
    size_t Held() const;
    // When the first of them must leave, in seconds on the steady clock; infinity when none is kept.
    double NextDeadline() const;

    struct Store;

private:
    friend class SendBatch;
    std::unique_ptr<Store> store;
};

// While a batch is open on a thread, the datagrams its host sends from that thread are held and
// leave together when the batch closes (or fills), up to 64 in one system call. A held datagram
// that asks for no acknowledgement (the acknowledgements a receive owes, unreliable messages)
// rides inside the next datagram to the same peer when both fit in one default MTU: the
// acknowledgements of what a service pass received leave with the replies the pass queued. What
// arrives on the other end is what the transport would have sent, in the same order, in fewer
// datagrams. With `acknowledgements`, datagrams of acknowledgements alone that nothing carried
// stay there when the batch closes, and the next batch's datagrams carry them. Open a batch
// around receiving, handling and flushing, never around a wait: nothing leaves before it closes.
// Outside a batch (or in a second one opened on the same thread while the first is open) every
// datagram leaves at once. Hosts with a checksum or a compressor are batched but never merged.
class SendBatch {
public:
    explicit SendBatch(_ENetHost* host, BatchTotals* totals = nullptr, HeldAcknowledgements* acknowledgements = nullptr);
    ~SendBatch();
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;

private:
    bool owns = false;  // false: another batch was open on this thread, this one does nothing
};

// Datagrams read from a host's socket and the system calls that read them.
struct ReceiveTotals {
    uint64_t datagrams = 0;
    uint64_t calls = 0;  // each reads up to 64 datagrams
};

// Datagrams read ahead from one host's socket, up to 64 in one system call, and handed to the
// transport one at a time, in the order they arrived, as it asks for them while a ReceiveBatch
// is open. The transport stops reading after 256 datagrams a service call, so a queue may still
// hold some when the pass ends: the next pass takes them first. What a queue holds is dropped
// when its socket is closed, so that nothing read for one socket reaches a later socket that
// gets the same descriptor.
class ReceiveQueue {
public:
    ReceiveQueue();
    ~ReceiveQueue();
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    // Datagrams read and not yet handed to the transport.
    size_t Held() const;
    // Everything read through this queue since it was made.
    const ReceiveTotals& Totals() const;

    struct Buffers;

private:
    friend class ReceiveBatch;
    std::unique_ptr<Buffers> buffers;
};

// While a receive batch is open on a thread, that thread's reads of its host's socket come
// through the queue. Reads of other hosts, and a second batch opened on the same thread while
// the first is open, read as the transport does alone. A queue opened for another socket than
// the one it read from drops what it holds first.
class ReceiveBatch {
public:
    ReceiveBatch(_ENetHost* host, ReceiveQueue& queue);
    ~ReceiveBatch();
    ReceiveBatch(const ReceiveBatch&) = delete;
    ReceiveBatch& operator=(const ReceiveBatch&) = delete;

private:
    bool owns = false;
};

}  // namespace vh::protocol
