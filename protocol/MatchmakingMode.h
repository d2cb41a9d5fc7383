#pragma once
// How a random join picks among the matching rooms.
#include <cstdint>

namespace vh::protocol {

enum class MatchmakingMode : uint8_t {
    Fill,    // the oldest matching room first, so rooms fill one after another
    Serial,  // successive joiners go to the matching rooms in turn (round-robin)
    Random,  // any matching room, uniformly
};
constexpr uint8_t kMatchmakingModeCount = 3;

}  // namespace vh::protocol
