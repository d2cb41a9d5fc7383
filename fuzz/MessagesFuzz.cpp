// The wire decoder of every message: any bytes either fail to decode or decode into a message
// that encodes again, and whose encoding decodes and encodes to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "protocol/Messages.h"

namespace {

using namespace vh::protocol;

template <class M>
void RoundTrip(std::span<const uint8_t> bytes) {
    M message;
    if (!Decode(bytes, message)) return;
    std::vector<uint8_t> once, twice;
    if (!Encode(message, once)) std::abort();  // a decoded message is always encodable
    M again;
    if (!Decode(once, again) || !Encode(again, twice) || once != twice) std::abort();
}

template <class... M>
void RoundTripAll(std::span<const uint8_t> bytes) {
    (RoundTrip<M>(bytes), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoundTripAll<Hello, Welcome, JoinLobby, LobbyJoined, JoinRandomRoom, CreateRoom, RequestFailed, JoinedRoom,
                 PlayerChange, RoomOpen, Spawn, Destroy, Rpc, StateStream>({data, size});
    return 0;
}
