// Small builders for physics and navigation tests: boxes, bodies, and a listener that counts
// the physics hooks it hears.
#pragma once

#include "support/fixture.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <string>
#include <vector>

namespace hbtest {

// Attach it to the object whose contacts matter. It only records, and nothing is reset between
// phases of a test, so a test that cares about later contacts clears the containers itself.
struct PhysListener : hb::Behaviour {
    int enters = 0, stays = 0, exits = 0, collisions = 0;
    // Keeps the order in which events arrived, which the counters cannot show. Stays are counted
    // but not logged here.
    std::vector<std::string> log; // "enter:Other", "exit:Other", "hit:Other"
    std::vector<hb::ControllerHit> hits;
    std::string lastCollisionTag;
    // Stays -1 until the first collision, which tells no collision from one on layer 0.
    int lastCollisionLayer = -1;
    void onTriggerEnter(hb::Collider& c) override {
        ++enters;
        log.push_back("enter:" + c.object().name);
    }
    void onTriggerStay(hb::Collider&) override { ++stays; }
    void onTriggerExit(hb::Collider& c) override {
        ++exits;
        log.push_back("exit:" + c.object().name);
    }
    void onCollisionEnter(const hb::Collision& c) override {
        ++collisions;
        lastCollisionTag = c.tag();
        lastCollisionLayer = c.layer();
        log.push_back("hit:" + c.object().name);
    }
    void onControllerColliderHit(const hb::ControllerHit& h) override { hits.push_back(h); }
};

// The helpers create objects in the fixture's engine and hand back plain pointers. A test removes
// an object early with engine.destroy(), not with delete.
class PhysTest : public EngineTest {
protected:
    // The position is the box's centre and the size its full extent, so a floor of thickness 1
    // with its top at 0 goes to y = -0.5. The fields are set after the component is added, hence
    // the refresh() at the end. No Rigidbody is added; body() does that.
    hb::SceneObject* box(const std::string& name, hb::Vec3 pos, hb::Vec3 size, bool trigger = false,
                         int layer = 0) {
        hb::SceneObject* o = engine.createObject(name);
        o->transform.localPosition = pos;
        o->setLayer(layer);
        auto* c = o->addComponent<hb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    hb::SceneObject* sphere(const std::string& name, hb::Vec3 pos, float radius, bool trigger = false) {
        hb::SceneObject* o = engine.createObject(name);
        o->transform.localPosition = pos;
        auto* c = o->addComponent<hb::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    // Call it on an object that already has its collider, such as the result of box() or sphere().
    hb::Rigidbody* body(hb::SceneObject* o, bool kinematic = false, bool gravity = true) {
        auto* b = o->addComponent<hb::Rigidbody>();
        b->isKinematic = kinematic;
        b->useGravity = gravity;
        return b;
    }
    // A character with the usual player proportions standing (feet) at POS.
    hb::CharacterController* character(const std::string& name, hb::Vec3 feet, float radius = 0.3f,
                                       float height = 1.0f) {
        hb::SceneObject* o = engine.createObject(name);
        o->transform.localPosition = feet;
        auto* cc = o->addComponent<hb::CharacterController>();
        cc->radius = radius;
        cc->height = height;
        // With height 1 the centre is at 0.58, so the capsule's bottom is 0.08 above the feet. The
        // skin fills that space, which puts the object's origin at floor level when it stands.
        cc->center = {0, height * 0.5f + 0.08f, 0};
        cc->skinWidth = 0.08f;
        cc->refresh();
        return cc;
    }
    hb::PhysicsWorld& world() { return engine.module<hb::PhysicsWorld>(); }
    // Physics steps without behaviours in the way: one 50 Hz step per call.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(0.02f);
    }
};

} // namespace hbtest
