// Opponent test helpers: a hand-built room on the real layers (a floor on "Ground", walls on
// "Default", a navmesh baked from them), a player on the "Player" layer tagged "Player", and an
// opponent with its agent, animator (the opponent's parameters, no states to leave: triggers stay
// set until read), patrol and eyes, handed a level the way the level controller does it.
#pragma once

#include "support/game_fixture.h"

#include "opponent/ai_sensor.h"
#include "opponent/catching.h"
#include "opponent/field_of_view.h"
#include "opponent/line_sight.h"
#include "opponent/mypatrol.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/content.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace opponenttest {

inline std::shared_ptr<const hb::AnimatorController> opponentParams() {
    static const auto c = hbtest::parametersOnlyController("test_opponent", R"([
        {"name": "Velocity", "type": "float"}, {"name": "Talking", "type": "bool"},
        {"name": "Running", "type": "bool"}, {"name": "Attack", "type": "bool"},
        {"name": "getAttack", "type": "trigger"}, {"name": "dead", "type": "trigger"},
        {"name": "walk", "type": "trigger"}])");
    return c;
}

struct Opponent {
    hb::SceneObject* object = nullptr;
    mypatrol* patrol = nullptr;
    hb::NavMeshAgent* agent = nullptr;
    hb::Animator* anim = nullptr;
    fieldOfView* eyes = nullptr;
    hb::MeshRenderer* cone = nullptr;
    hb::SceneObject* dummy = nullptr;
    Catching* catcher = nullptr;
};

class OpponentTest : public hbtest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        hb::physics();
    }

    static uint32_t bit(const char* layerName) { return 1u << hb::layerFromName(layerName); }

    hb::SceneObject* box(const char* name, hb::Vec3 center, hb::Vec3 size, const char* layerName,
                         bool trigger = false) {
        hb::SceneObject* o = engine->createObject(name);
        o->setLayer(hb::layerFromName(layerName));
        o->transform.localPosition = center;
        auto* c = o->addComponent<hb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    // A 40 m square floor (top at y = 0) and, when NAV, the navmesh over it. Without one the
    // opponent's agent is off the mesh and it stays exactly where it was put.
    void room(bool nav = true) {
        box("Floor", {0, -0.5f, 0}, {40, 1, 40}, "Ground");
        if (!nav) return;
        auto* s = engine->createObject("Navigation")->addComponent<hb::NavMeshSurface>();
        s->agentRadius = 0.3f;
        s->agentHeight = 1.8f;
        s->useCache = false;
        surface = s;
    }
    // A wall on "Default" from x0 to x1 at depth Z, 0.2 m thick, from below the floor to 2 m up
    // (rays at the opponent's feet meet it, not its bottom edge).
    hb::SceneObject* wallAcross(float z, float x0 = -3, float x1 = 3, const char* layerName = "Default") {
        return box("Wall", {(x0 + x1) / 2, 0.75f, z}, {x1 - x0, 2.5f, 0.2f}, layerName);
    }

    // The player standing at FEET: a character controller on "Player", tagged "Player" (a moving
    // collider, so trigger volumes notice it).
    hb::SceneObject* player(hb::Vec3 feet) {
        hb::SceneObject* p = engine->createObject("Player");
        p->setLayer(hb::layerFromName("Player"));
        p->setTag("Player");
        p->transform.localPosition = feet;
        auto* c = p->addComponent<hb::CharacterController>();
        c->radius = 0.3f;
        c->height = 1.0f;
        c->center = {0, 0.5f, 0};
        c->refresh();
        return p;
    }

    hb::SceneObject* waypoint(hb::Vec3 p) {
        hb::SceneObject* w = engine->createObject("Waypoint" + std::to_string(waypoints.size()));
        w->transform.localPosition = p;
        waypoints.push_back(w);
        return w;
    }

    // The opponent at AT facing YAW, hidden until the level shows it (show()). Eyes: a 90° cone
    // of 5 m that sees the player and is stopped by "Default".
    Opponent opponent(hb::Vec3 at, float yaw = 0) {
        Opponent o;
        o.object = engine->createObject("Owner");
        o.object->setActive(false);
        o.object->setLayer(hb::layerFromName("Opponent"));
        o.object->transform.localPosition = at;
        o.object->transform.setEulerAngles({0, yaw, 0});
        o.agent = o.object->addComponent<hb::NavMeshAgent>();
        o.agent->radius = 0.3f;
        o.agent->height = 1.8f;
        o.agent->acceleration = 50;
        o.agent->angularSpeed = 720;
        o.anim = o.object->addComponent<hb::Animator>();
        o.anim->setController(opponentParams());
        o.patrol = o.object->addComponent<mypatrol>();
        o.patrol->WalkSpeed = 1.5f;
        o.patrol->ChaseSpeed = 3;
        o.patrol->MaxChaseDis = 4;
        o.patrol->MinChaseDis = 1.2f;
        o.patrol->AttackDis = 1.5f;
        o.eyes = o.object->addComponent<fieldOfView>();
        o.eyes->viewRadius = 5;
        o.eyes->viewAngle = 90;
        o.eyes->meshResolution = 0.1f;
        o.eyes->targetmask.bits = bit("Player");
        o.eyes->obstaclemask.bits = bit("Default");
        hb::SceneObject* coneObj = engine->createObject("ViewCone", o.object);
        o.cone = coneObj->addComponent<hb::MeshRenderer>();
        o.eyes->viewMeshFilter = o.cone;

        o.dummy = engine->createObject("Dummy", o.object);
        o.dummy->setActive(false);
        o.catcher = o.dummy->addComponent<Catching>();
        o.catcher->ParentAi = o.object;
        o.patrol->DummyAi = o.dummy;
        return o;
    }

    // The level controller's hand-over, then the opponent is shown.
    void show(Opponent& o, hb::SceneObject* p, bool walking = true, bool talking = false,
              bool treadmill = false) {
        opponent::LevelLink link;
        for (auto* w : waypoints)
            link.waypoints.push_back(w);
        link.IsWalking = walking;
        link.IsTalking = talking;
        link.IsOnTreadmill = treadmill;
        link.player = p;
        link.attackStarted = [this] { ++attacks; };
        link.playerCaught = [this] { ++catches; };
        o.patrol->enterLevel(std::move(link));
        o.object->setActive(true);
    }

    static float flatDistance(hb::Vec3 a, hb::Vec3 b) { return glm::length(hb::Vec2(a.x - b.x, a.z - b.z)); }

    hb::NavMeshSurface* surface = nullptr;
    std::vector<hb::SceneObject*> waypoints;
    int attacks = 0;
    int catches = 0;
};

} // namespace opponenttest
