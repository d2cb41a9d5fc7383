#include "protocol/Transport.h"

#include <cstdio>
#include <mutex>

#include <enet/enet.h>

#include "protocol/Protocol.h"

namespace vh::protocol {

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

}  // namespace vh::protocol
