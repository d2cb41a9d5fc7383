// Small engine services: the random generator, the local clock, input and the log.
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include <fmt/core.h>

#include "engine/core/Input.h"
#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace vh {

namespace {

// The 128-bit product of two 64-bit numbers, as its high and low halves.
struct Product {
    uint64_t high;
    uint64_t low;
};

Product Multiply(uint64_t a, uint64_t b) {
    constexpr uint64_t mask = 0xffffffffu;
    uint64_t aLow = a & mask, aHigh = a >> 32, bLow = b & mask, bHigh = b >> 32;
    uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    uint64_t middle = (lowLow >> 32) + (lowHigh & mask) + (highLow & mask);
    return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & mask)};
}

// A uniform draw from [0, bound), bound > 0, written out rather than left to a standard library's
// distribution (those differ between libraries), so that a seed replays everywhere. Multiplying
// a 64-bit draw by the bound puts the result in the product's high half; draws whose low half
// falls below 2^64 mod bound are redrawn so that every result is equally likely.
uint64_t Below(std::mt19937_64& engine, uint64_t bound) {
    Product p = Multiply(engine(), bound);
    if (p.low < bound) {
        uint64_t threshold = (0 - bound) % bound;
        while (p.low < threshold) p = Multiply(engine(), bound);
    }
    return p.high;
}

}  // namespace

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(Below(engine, span)));
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    // Both ends included: draw on a closed grid of 2^24 steps.
    constexpr uint32_t steps = 1u << 24;
    uint64_t k = Below(engine, steps + 1);
    return lo + (hi - lo) * (static_cast<float>(k) / static_cast<float>(steps));
}

LocalClock::LocalClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Set(local.tm_hour, local.tm_min, local.tm_sec);
}

void LocalClock::Set(int hour, int minute, int second) { secondsOfDay = hour * 3600.0 + minute * 60.0 + second; }

void LocalClock::Advance(double seconds) { secondsOfDay = std::fmod(secondsOfDay + seconds, 86400.0); }

int LocalClock::SecondsOfDay() const { return static_cast<int>(secondsOfDay) % 86400; }
int LocalClock::Hour() const { return SecondsOfDay() / 3600; }
int LocalClock::Minute() const { return SecondsOfDay() / 60 % 60; }
int LocalClock::Second() const { return SecondsOfDay() % 60; }

void Input::PressPointer(Vector2 at) { queue.push_back({Kind::Press, at}); }
void Input::MovePointer(Vector2 to) { queue.push_back({Kind::Move, to}); }
void Input::ReleasePointer() { queue.push_back({Kind::Release, position}); }
void Input::PressBack() { queue.push_back({Kind::Back, {}}); }

void Input::BeginFrame() {
    down = up = back = consumed = false;
    // Events are applied in order; a press and a release never fall into the same frame, so a
    // queued tap is held for one frame and released in the next.
    size_t used = 0;
    for (; used < queue.size(); ++used) {
        const Event& e = queue[used];
        if (e.kind == Kind::Press) {
            if (down || up) break;
            down = held = true;
            position = e.at;
        } else if (e.kind == Kind::Release) {
            if (down || up) break;
            if (held) up = true;
            held = false;
        } else if (e.kind == Kind::Move) {
            position = e.at;
        } else {
            back = true;
        }
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<long>(used));
}

void Log::Write(LogLevel level, std::string_view line) {
    lines.push_back(fmt::format("{}: {}", ToString(level), line));
    while (lines.size() > maxLines) lines.pop_front();
    if (sink) sink(level, line);
}

bool Log::Contains(std::string_view text) const {
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace vh
