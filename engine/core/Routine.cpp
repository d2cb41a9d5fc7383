/*
 * Turns each co_await into a RoutineWait record in the coroutine's promise and suspends;
 * Scene::RunRoutines reads that record to choose when to resume. A Routine destroys the coroutine
 * it still holds, so whoever takes over the handle must call Release first.
 */
#include "engine/core/Routine.h"

#include "engine/core/App.h"

namespace vh {

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    const Time& t = App::Current().time;
    wait = {RoutineWait::Kind::Scaled, t.time + w.seconds, t.frameCount};
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealtimeSeconds w) {
    const Time& t = App::Current().time;
    wait = {RoutineWait::Kind::Unscaled, t.unscaledTime + w.seconds, t.frameCount};
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = {RoutineWait::Kind::Frame, 0, App::Current().time.frameCount};
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

}  // namespace vh
