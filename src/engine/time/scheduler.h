// time/scheduler: delayed calls by method name and the routines of behaviours.
// Delayed calls keep running while their object is hidden and end with it; routines stop when
// their object is hidden. Everything uses scaled time. Main thread only.
// A delayed call names a registered method without an argument of the target's own type (or a
// base); it is resolved when scheduled (scene/resolver.h): a missing or mistyped name is an error
// line and nothing is scheduled.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/resolver.h"
#include "engine/time/routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace hb {

class Behaviour;
struct Clock;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();

    void invoke(Behaviour& target, std::string_view method, float delay, float repeat = -1);
    void cancel(const Behaviour& target, std::string_view method); // empty method: all
    bool isInvoking(const Behaviour& target, std::string_view method) const;

    RoutineId start(Behaviour& owner, Routine r);
    void stop(RoutineId id);
    void stopAll(const Behaviour& owner);

    // Fires due calls (in due order) and resumes ready routines.
    void run();
    size_t pendingCalls() const { return calls_.size(); }
    size_t liveRoutines() const { return routines_.size(); }
    void clear();

private:
    struct Call {
        double due;
        uint64_t seq;
        Ref<Behaviour> target;
        Binding method;
        std::string name;
        float repeat;
        bool cancelled = false;
    };
    struct RoutineEntry {
        RoutineId id;
        Ref<Behaviour> owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    bool ready(const RoutineEntry& e) const;
    void resume(size_t index);
    void compactRoutines();

    const Clock& clock_;
    std::vector<Call> calls_; // min-heap on (due, seq)
    uint64_t seq_ = 0;
    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutine_ = 1;
    int running_ = 0; // nesting depth of resume(); stopped frames are freed when it is 0
};

} // namespace hb
