#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine once per frame after
// the updates. A routine's first step runs inside Component::StartRoutine; it then waits with
//   co_await WaitSeconds{s};          scaled seconds (stands still while the time scale is 0)
//   co_await WaitRealtimeSeconds{s};  unscaled seconds
//   co_await NextFrame{};             the next frame
// and ends with its owner's object (destroyed or deactivated).
#include <coroutine>
#include <exception>

namespace vh {

struct WaitSeconds {
    float seconds;
};
struct WaitRealtimeSeconds {
    float seconds;
};
struct NextFrame {};

// What a suspended routine waits for; read by the scheduler.
struct RoutineWait {
    enum class Kind { None, Scaled, Unscaled, Frame };
    Kind kind = Kind::None;
    double until = 0;  // scaled or unscaled time at which it may resume
    long frame = 0;    // frame in which it suspended (resumes in a later one)
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealtimeSeconds w);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

private:
    Handle handle;
};

}  // namespace vh
