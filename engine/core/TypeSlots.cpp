/*
 * Hands out slot numbers from one atomic counter, starting at 0.
 */
#include "engine/core/TypeSlots.h"

#include <atomic>

namespace vh {

size_t TypeSlots::NextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

}  // namespace vh
