// Physics step and queries in the benchmark house (bench/physics_house.h): 300 static boxes and
// 30 dynamic 1 kg bodies.
#include "physics_house.h"

#include "engine/log/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace hb;

namespace {

// Members are built in declaration order: the engine first, then the house inside it, then the
// reference to its physics world. The comma expression in the house's initialiser silences the log
// before any object is created. Reordering the members would break this.
struct Fixture {
    Engine engine;
    housebench::House house;
    PhysicsWorld& world;
    explicit Fixture(bool dynamics = true, int settleSteps = 250)
        : house((setLogToStderr(false), housebench::buildHouse(engine, dynamics))),
          world(engine.module<PhysicsWorld>()) {
        // By default 250 steps of 0.02 s, five simulated seconds, so dropped bodies can land
        // before timing begins. With 0 steps the bodies stay where the house builder put them.
        for (int i = 0; i < settleSteps; ++i)
            world.fixedStep(0.02f);
    }
};

// Bodies at rest (asleep after settling), as most of the house is most of the time.
void BM_PhysicsStepSettled(benchmark::State& st) {
    Fixture f;
    for (auto _ : st)
        f.world.fixedStep(0.02f);
    st.counters["statics"] = f.house.statics;
    st.counters["bodies"] = f.house.dynamics;
}
BENCHMARK(BM_PhysicsStepSettled)->Unit(benchmark::kMicrosecond);

// All 30 bodies awake and moving (kicked every step).
void BM_PhysicsStepAllAwake(benchmark::State& st) {
    Fixture f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1, 1);
    for (auto _ : st) {
        // The kicks are made with the clock stopped, so the measured time is that of the step.
        // They are repeated because a single kick would die away and let the bodies settle again.
        st.PauseTiming();
        for (Rigidbody* b : f.house.bodies)
            b->setVelocity({d(rng), 0.5f, d(rng)});
        st.ResumeTiming();
        f.world.fixedStep(0.02f);
    }
}
BENCHMARK(BM_PhysicsStepAllAwake)->Unit(benchmark::kMicrosecond);

// The first second after loading: a third of the bodies falling, everything settling.
void BM_PhysicsStepDropping(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        // A falling house can be used once, so each iteration builds a new one without settling.
        // It lives on the heap so that reset() can tear it down while the clock is stopped.
        auto f = std::make_unique<Fixture>(true, 0);
        st.ResumeTiming();
        for (int i = 0; i < 50; ++i)
            f->world.fixedStep(0.02f);
        st.PauseTiming();
        f.reset();
        st.ResumeTiming();
    }
    // The reported time covers 50 steps of 0.02 s; divide by this counter for the cost of one.
    st.counters["steps"] = 50;
}
BENCHMARK(BM_PhysicsStepDropping)->Unit(benchmark::kMicrosecond);

// Random points inside the outer walls, above the floor and below the 2.5 m wall tops; some may
// fall inside furniture. The same seed gives the same points, so callers pair two seeds to get
// distinct ends.
std::vector<Vec3> points(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0.5f, 29.5f), y(0.2f, 2.0f), z(0.5f, 19.5f);
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i)
        p.push_back({x(rng), y(rng), z(rng)});
    return p;
}

// Rays of up to 10 m between random points of the house.
void BM_Raycast(benchmark::State& st) {
    Fixture f;
    const auto a = points(1024, 1), b = points(1024, 2);
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : st) {
        // The mask wraps the index because 1024 is a power of two: i = 1030 reads pair 6. Points 4
        // m apart give a 4 m ray, points 14 m apart one cut at 10 m.
        const Vec3 d = b[i & 1023] - a[i & 1023];
        hits += f.world.raycast(a[i & 1023], d, std::min(10.0f, glm::length(d)), &hit);
        ++i;
    }
    st.counters["hit%"] = 100.0 * double(hits) / double(i);
}
BENCHMARK(BM_Raycast);

void BM_Linecast(benchmark::State& st) {
    Fixture f;
    const auto a = points(1024, 3), b = points(1024, 4);
    size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(f.world.linecast(a[i & 1023], b[i & 1023]));
        ++i;
    }
}
BENCHMARK(BM_Linecast);

// RADIUS given as the benchmark argument in decimetres.
void BM_OverlapSphere(benchmark::State& st) {
    Fixture f;
    const auto c = points(1024, 5);
    // Arguments 5, 20 and 100 become radii of 0.5, 2 and 10 m.
    const float r = float(st.range(0)) / 10;
    Collider* buffer[50];
    size_t i = 0, found = 0;
    for (auto _ : st) {
        found += size_t(f.world.overlapSphere(c[i & 1023], r, buffer, 50));
        ++i;
    }
    st.counters["found"] = double(found) / double(i);
}
BENCHMARK(BM_OverlapSphere)->Arg(5)->Arg(20)->Arg(100);

void BM_CheckSphere(benchmark::State& st) {
    Fixture f;
    const auto c = points(1024, 6);
    size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(f.world.checkSphere(c[i & 1023], 0.3f));
        ++i;
    }
}
BENCHMARK(BM_CheckSphere);

void BM_SphereCast(benchmark::State& st) {
    Fixture f;
    const auto a = points(1024, 7), b = points(1024, 8);
    size_t i = 0;
    for (auto _ : st) {
        // The cast length is 5 m however far apart the two points are.
        benchmark::DoNotOptimize(f.world.sphereCast(a[i & 1023], 0.3f, b[i & 1023] - a[i & 1023], 5.0f));
        ++i;
    }
}
BENCHMARK(BM_SphereCast);

// One character move at run speed (4 m/s, 1/60 s) with gravity, walking the house loop.
void BM_ControllerMove(benchmark::State& st) {
    Fixture f;
    SceneObject* o = f.engine.createObject("Player");
    o->transform.localPosition = {5, 0.05f, 5};
    auto* cc = o->addComponent<CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.0f;
    cc->center = {0, 0.58f, 0};
    cc->refresh();
    // The character starts at loop corner 0, so it heads for corner 1.
    size_t target = 1;
    for (auto _ : st) {
        Vec3 to = f.house.loop[target] - o->transform.position();
        to.y = 0;
        // Within 0.3 m the next corner is chosen, wrapping from 5 to 0. A move covers about 0.067
        // m, too little to jump over that circle.
        if (glm::length(to) < 0.3f) target = (target + 1) % f.house.loop.size();
        // Normalising a zero vector would give NaN, hence the guard.
        const Vec3 dir = glm::length(to) > 0 ? glm::normalize(to) : Vec3(0);
        cc->move((dir * 4.0f + Vec3(0, -2, 0)) / 60.0f);
    }
}
BENCHMARK(BM_ControllerMove);

} // namespace

BENCHMARK_MAIN();
