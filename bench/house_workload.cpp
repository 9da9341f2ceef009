// house_workload FRAMES: the canonical physics + navigation frame of a level, for comparing
// engines side by side.
//
// The house of bench/physics_house.h (30 m × 20 m, 300 static boxes, 30 dynamic 1 kg bodies, a
// third dropped at the start). A player capsule (r 0.3 m, h 1 m) walks a loop of waypoints
// through the rooms at 4 m/s with the character controller and gravity. An opponent capsule asks
// the navmesh for a path to the player every 0.5 s and walks it at 3 m/s (a NavMeshAgent), and
// five times a second overlaps a 10 m sphere, tests a 90° cone and line-casts to the player.
// Frames at a fixed 1/60 s, physics at 50 Hz. Three runs of FRAMES frames each (the house is
// built and its navmesh loaded outside the timing); prints µs per frame (min, median, max of the
// runs), path queries and vision checks done.
#include "physics_house.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <unistd.h>

using namespace hb;

namespace {

struct Counters {
    long pathQueries = 0;
    long fullSearches = 0; // path requests that searched the mesh (the rest moved the path's end)
    long visionChecks = 0;
    long seen = 0;
    // Where the player, the opponent and the bodies ended up in the last run: a fingerprint that
    // must not move when the engine only gets faster.
    double fingerprint = 0;
};

struct Walker : Behaviour {
    CharacterController* cc = nullptr;
    const std::vector<Vec3>* loop = nullptr;
    size_t next = 1;
    float fall = 0;
    void update() override {
        Vec3 to = (*loop)[next] - transform().position();
        to.y = 0;
        if (glm::length(to) < 0.4f) next = (next + 1) % loop->size();
        const Vec3 dir = glm::length(to) > 1e-4f ? glm::normalize(to) : Vec3(0);
        const float dt = Engine::current().clock().deltaTime;
        fall = cc->isGrounded() && fall < 0 ? -2.0f : fall - 9.81f * dt;
        cc->move((dir * 4.0f + Vec3(0, fall, 0)) * dt);
    }
};

struct Opponent : Behaviour {
    NavMeshAgent* agent = nullptr;
    Ref<SceneObject> player;
    Counters* counters = nullptr;
    float pathTimer = 0, visionTimer = 0;
    Collider* buffer[256] = {}; // room for every collider within 10 m of the opponent (about 134)
    void update() override {
        const float dt = Engine::current().clock().deltaTime;
        SceneObject* p = player.get();
        if (!p) return;
        if ((pathTimer -= dt) <= 0) {
            pathTimer += 0.5f;
            agent->setDestination(p->transform.position());
            ++counters->pathQueries;
        }
        if ((visionTimer -= dt) <= 0) {
            visionTimer += 0.2f;
            ++counters->visionChecks;
            PhysicsWorld& w = physics();
            const Vec3 eye = transform().position() + Vec3(0, 0.8f, 0);
            const int n = w.overlapSphere(transform().position(), 10, buffer, int(std::size(buffer)));
            for (int i = 0; i < n; ++i) {
                if (&buffer[i]->object() != p) continue;
                const Vec3 to = glm::normalize(p->transform.position() - transform().position());
                if (glm::degrees(std::acos(std::clamp(glm::dot(transform().forward(), to), -1.0f, 1.0f))) >=
                    45)
                    continue;
                RaycastHit hit;
                const Vec3 target = p->transform.position() + Vec3(0, 0.5f, 0);
                if (!w.linecast(eye, target, &hit) || &hit.collider->object() == p) ++counters->seen;
            }
        }
    }
};

double runOnce(int frames, Counters& c) {
    Engine engine;
    housebench::House house = housebench::buildHouse(engine);
    NavMeshSurface* surface = engine.createObject("Navigation")->addComponent<NavMeshSurface>();
    surface->agentRadius = 0.3f;
    surface->agentHeight = 1.0f;
    surface->agentMaxClimb = 0.3f;
    if (surface->build() != NavStatus::Ok) {
        std::fprintf(stderr, "navmesh build failed\n");
        std::exit(1);
    }

    SceneObject* player = engine.createObject("Player");
    player->setTag("Player");
    player->transform.localPosition = house.loop[0];
    auto* cc = player->addComponent<CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.0f;
    cc->center = {0, 0.58f, 0};
    cc->refresh();
    auto* walker = player->addComponent<Walker>();
    walker->cc = cc;
    walker->loop = &house.loop;

    SceneObject* enemy = engine.createObject("Opponent");
    enemy->transform.localPosition = {25, 0, 15};
    auto* body = enemy->addComponent<CapsuleCollider>();
    body->radius = 0.3f;
    body->height = 1.0f;
    body->center = {0, 0.5f, 0};
    body->refresh();
    auto* agent = enemy->addComponent<NavMeshAgent>();
    agent->radius = 0.3f;
    agent->height = 1.0f;
    agent->speed = 3;
    auto* brain = enemy->addComponent<Opponent>();
    brain->agent = agent;
    brain->player = player;
    brain->counters = &c;

    engine.tick(1.0f / 60); // starts, first placement
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        engine.tick(1.0f / 60);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    c.fullSearches += long(engine.module<NavSystem>().stats().pathQueries);
    c.fingerprint = 0;
    auto add = [&](const Vec3& p) { c.fingerprint = c.fingerprint * 1.000001 + p.x + 2.0 * p.y + 3.0 * p.z; };
    add(player->transform.position());
    add(enemy->transform.position());
    for (Rigidbody* b : house.bodies)
        add(b->transform().position());
    return us / frames;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3600;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: house_workload FRAMES\n");
        return 2;
    }
    setLogToStderr(false);
    const auto dir =
        std::filesystem::temp_directory_path() / ("hb_house_workload_" + std::to_string(::getpid()));
    Application::setDataDir(dir.string());
    std::vector<double> runs;
    Counters c;
    for (int r = 0; r < 3; ++r)
        runs.push_back(runOnce(frames, c));
    std::sort(runs.begin(), runs.end());
    std::printf("house_workload: %d frames x 3 runs\n", frames);
    std::printf("us/frame min %.1f median %.1f max %.1f\n", runs[0], runs[1], runs[2]);
    std::printf("path queries %ld (%ld searched the mesh), vision checks %ld (player seen %ld times)\n",
                c.pathQueries, c.fullSearches, c.visionChecks, c.seen);
    std::printf("end positions fingerprint %.17g\n", c.fingerprint);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
