#pragma once
// Runs an App's frames until a condition holds, as the game does while the ad network answers on
// its own thread. The bound of ten seconds of wall-clock time only keeps a broken network from
// hanging a test; no outcome depends on how long anything takes.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/App.h"

namespace vh::test {

// True once `done` holds; false if it still does not after the bound.
inline bool StepUntil(App& app, const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(1ms);
        app.Step();
    }
    return true;
}

}  // namespace vh::test
