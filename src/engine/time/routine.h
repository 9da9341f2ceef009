// time/routine: step-wise routines as C++20 coroutines.
//
//   hb::Routine Door::Open() {
//       co_await hb::waitSeconds(0.5f);            // scaled game seconds
//       co_await hb::nextFrame();                   // exactly one frame
//       co_await hb::waitUntil([this] { return ready; });
//   }
//   startRoutine(Open());   // runs at once up to its first wait
//
// A routine belongs to the behaviour that started it: it stops when that behaviour's object is
// hidden and ends when it is destroyed. Main thread only.
#pragma once

#include "engine/time/coro.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace hb {

using RoutineId = uint64_t;

struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, Frame, Condition } kind = Kind::None;
    double until = 0;  // Seconds: scaled time; RealSeconds: unscaled time
    int64_t frame = 0; // Frame: resume on a frame after this one
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

namespace detail {
// Filled in by the scheduler so awaiters know the clock without including engine.h.
double scaledNow();
double realNow();
int64_t frameNow();

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Wait SECONDS of scaled game time (pause slows it with the time scale).
inline detail::WaitAwaiter waitSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    w.until = detail::scaledNow() + double(seconds);
    return {std::move(w)};
}
// Wait SECONDS of unscaled frame time.
inline detail::WaitAwaiter waitRealSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.until = detail::realNow() + double(seconds);
    return {std::move(w)};
}
// Resume in the next frame.
inline detail::WaitAwaiter nextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.frame = detail::frameNow();
    return {std::move(w)};
}
// Resume in the first frame in which CONDITION holds (checked once a frame).
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Condition;
    w.condition = std::move(condition);
    return {std::move(w)};
}

} // namespace hb
