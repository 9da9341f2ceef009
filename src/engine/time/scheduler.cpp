/*
 * Fires delayed method calls and steps coroutines against the shared clock, one pass per run().
 * Due calls leave a min-heap first, then each live routine whose wait is over resumes. Cancelling
 * and stopping only set flags; the entries go later, when run() pops the call or compactRoutines()
 * frees the frame.
 */
#include "engine/time/scheduler.h"

#include "engine/log/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace hb {
namespace {
// Min-heap order on (due, seq): std heap functions keep the greatest first, so invert.
struct Later {
    template <class C>
    bool operator()(const C& a, const C& b) const {
        // Equal due times fall back to seq: with two calls due at 2.0, seq 5 fires before seq 6.
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};

} // namespace

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    calls_.clear();
    // The entries hold raw handles, so dropping the vector alone would leak the coroutine frames.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
}

void Scheduler::invoke(Behaviour& target, std::string_view method, float delay, float repeat) {
    Binding m = bindOn(target, method, MemberKind::method(), "Delayed call (nothing scheduled)");
    if (!m) return;
    // A negative delay counts as zero. A zero-delay call made while run() is firing is already
    // due, so it fires in that same run().
    calls_.push_back(
        {clock_.time + std::max(0.0f, delay), seq_++, &target, std::move(m), std::string(method), repeat});
    std::push_heap(calls_.begin(), calls_.end(), Later{});
}

void Scheduler::cancel(const Behaviour& target, std::string_view method) {
    // Only marked, since erasing from the middle would break the heap order; pendingCalls() still
    // counts it until it is popped.
    for (auto& c : calls_)
        if (c.target.handle() == target.handle() && (method.empty() || c.name == method)) c.cancelled = true;
}

bool Scheduler::isInvoking(const Behaviour& target, std::string_view method) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.target.handle() == target.handle() && (method.empty() || c.name == method))
            return true;
    return false;
}

RoutineId Scheduler::start(Behaviour& owner, Routine r) {
    Routine::Handle h = r.release();
    // Ids start at 1, so 0 can stand for an empty routine.
    if (!h) return 0;
    const RoutineId id = nextRoutine_++;
    routines_.push_back({id, &owner, h});
    resume(routines_.size() - 1);
    return id;
}

void Scheduler::stop(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id) r.stopped = true;
}

void Scheduler::stopAll(const Behaviour& owner) {
    for (auto& r : routines_)
        if (r.owner.handle() == owner.handle()) r.stopped = true;
}

bool Scheduler::ready(const RoutineEntry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    switch (w.kind) {
    case RoutineWait::Kind::None:
        return true;
    case RoutineWait::Kind::Seconds:
        return clock_.time >= w.until;
    case RoutineWait::Kind::RealSeconds:
        return clock_.unscaledTime >= w.until;
    case RoutineWait::Kind::Frame:
        // Strictly greater: a wait taken in frame 10 is over in frame 11.
        return clock_.frameCount > w.frame;
    case RoutineWait::Kind::Condition:
        return w.condition();
    }
    return true;
}

void Scheduler::resume(size_t index) {
    // The vector may grow while the routine runs (it can start others): copy the handle first.
    Routine::Handle h = routines_[index].handle;
    const RoutineId id = routines_[index].id;
    h.promise().wait = {};
    ++running_;
    h.resume();
    --running_;
    if (h.done())
        for (auto& r : routines_)
            if (r.id == id) r.stopped = true;
}

void Scheduler::compactRoutines() {
    // A routine can reach here while its own frame is still executing; destroying frames has to
    // wait until no resume() is active.
    if (running_ > 0) return;
    std::erase_if(routines_, [](RoutineEntry& r) {
        if (!r.stopped) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
}

void Scheduler::run() {
    // Delayed calls due by now, in due order; calls scheduled while firing wait for their time.
    while (!calls_.empty() && calls_.front().due <= clock_.time) {
        std::pop_heap(calls_.begin(), calls_.end(), Later{});
        Call c = std::move(calls_.back());
        calls_.pop_back();
        if (c.cancelled) continue;
        Behaviour* b = c.target.get();
        if (!b) continue;
        if (c.repeat > 0) {
            Call again = c;
            // Counted from the old due time, so repeats don't drift and missed ones catch up: due
            // 1.0, repeat 0.5, clock 2.1 fires for 1.0, 1.5 and 2.0, leaving 2.5 queued. Queued
            // before the call runs, so the method can cancel its own repeat.
            again.due = c.due + c.repeat;
            again.seq = seq_++;
            calls_.push_back(std::move(again));
            std::push_heap(calls_.begin(), calls_.end(), Later{});
        }
        c.method.call(*b);
    }
    // Routines: the ones present now, in start order.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.stopped) continue;
        Behaviour* owner = e.owner.get();
        if (!owner || !owner->object().activeInHierarchy()) {
            e.stopped = true;
            continue;
        }
        if (ready(e)) resume(i);
    }
    compactRoutines();
}

} // namespace hb
