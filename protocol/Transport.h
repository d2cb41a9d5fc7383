#pragma once
// The transport both ends of the room service run on (ENet over UDP), set up the same way on
// each side: one process-wide initialisation, and hosts whose packet limits are the protocol's.
#include <cstddef>

struct _ENetHost;

namespace vh::protocol {

// Initialises the transport library once per process; safe from any thread.
void InitializeTransport();

// Limits a host to the protocol: no packet larger than kMaxPacketBytes is reassembled, and a
// peer's packets waiting to be handed over hold at most `maxWaitingBytes`.
void ApplyProtocolLimits(_ENetHost* host, size_t maxWaitingBytes);

}  // namespace vh::protocol
