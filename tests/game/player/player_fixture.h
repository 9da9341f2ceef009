// Player test helpers: hand-built rooms (a floor, walls, a pool) on the real layers, a cat with
// its controller, animator, feet point, camera and stamina bar, and key presses that land at the
// start of the next frame the way a device's would.
#pragma once

#include "support/game_fixture.h"

#include "player/movement_controller.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"

#include <memory>
#include <string>
#include <vector>

namespace playertest {

// Presses queued keys right after the input module begins a frame, so getKeyDown sees them in
// that frame (a press between ticks would belong to the frame already gone).
struct KeyPresser : hb::Module {
    std::vector<int> queued;
    int order() const override { return -1900; }
    void beginFrame(float) override {
        auto& in = hb::Engine::current().module<hb::InputSystem>();
        for (int code : queued)
            in.pressKey(code);
        queued.clear();
    }
};

// The parameters the character writes, no states to leave: triggers stay set until read.
inline std::shared_ptr<const hb::AnimatorController> paramsOnlyController() {
    static const auto c = hbtest::parametersOnlyController("test_params", R"([
        {"name": "IsGrounded", "type": "bool"}, {"name": "Velocity", "type": "float"},
        {"name": "SwimVelocity", "type": "float"}, {"name": "RunVelocity", "type": "float"},
        {"name": "IsRunning", "type": "bool"}, {"name": "isJumpBool", "type": "bool"},
        {"name": "jump", "type": "trigger"}, {"name": "ReceiveDamage", "type": "trigger"},
        {"name": "Die", "type": "trigger"}])");
    return c;
}

struct Cat {
    hb::SceneObject* object = nullptr;
    MovementController* mc = nullptr;
    hb::CharacterController* cc = nullptr;
    hb::Animator* anim = nullptr;
    hb::Image* bar = nullptr;
    hb::Camera* camera = nullptr;
};

class PlayerTest : public hbtest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        input = &engine->module<hb::InputSystem>();
        presser = &engine->module<KeyPresser>();
        hb::physics();
    }

    int layer(const char* name) { return hb::layerFromName(name); }

    // A static box: CENTER and SIZE in metres.
    hb::SceneObject* box(const char* name, hb::Vec3 center, hb::Vec3 size, const char* layerName,
                         bool trigger = false) {
        hb::SceneObject* o = engine->createObject(name);
        o->setLayer(layer(layerName));
        o->transform.localPosition = center;
        auto* c = o->addComponent<hb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    // A 100 m square floor whose top is at y = TOP.
    hb::SceneObject* floor(float top = 0) {
        return box("Floor", {0, top - 0.5f, 0}, {100, 1, 100}, "Ground");
    }

    // The cat standing at FEET, on the "Player" layer, with the camera behind it at CAMERAYAW.
    Cat cat(hb::Vec3 feet = {0, 0, 0}, float cameraYaw = 0) {
        Cat c;
        hb::SceneObject* camObj = engine->createObject("Camera");
        camObj->transform.localPosition = feet + hb::Vec3(0, 2, -4);
        camObj->transform.setEulerAngles({0, cameraYaw, 0});
        c.camera = camObj->addComponent<hb::Camera>();

        hb::SceneObject* barObj = engine->createObject("StaminaBar");
        c.bar = barObj->addComponent<hb::Image>();
        c.bar->setFillAmount(1);

        c.object = engine->createObject("Cat");
        c.object->setLayer(layer("Player"));
        c.object->transform.localPosition = feet + hb::Vec3(0, 0.02f, 0);
        c.cc = c.object->addComponent<hb::CharacterController>();
        c.cc->radius = 0.3f;
        c.cc->height = 1.0f;
        c.cc->center = {0, 0.5f, 0};
        c.cc->refresh();
        c.anim = c.object->addComponent<hb::Animator>();
        c.anim->setController(paramsOnlyController());
        hb::SceneObject* feetObj = engine->createObject("GroundCheck", c.object);

        c.mc = c.object->addComponent<MovementController>();
        c.mc->controller = c.cc;
        c.mc->animatorController = c.anim;
        c.mc->PlayerCamera = c.camera;
        c.mc->groundCheck = feetObj;
        c.mc->groundMask.bits = 1u << layer("Ground");
        c.mc->WaterMask.bits = 1u << layer("Water");
        c.mc->StaminaFillImage = c.bar;
        return c;
    }

    void axis(const char* name, float v) { input->setAxisOverride(name, v); }
    // KEY goes down at the start of the next frame and up at the start of the one after.
    void press(int key) { presser->queued.push_back(key); }

    static hb::Vec3 flat(hb::Vec3 v) { return {v.x, 0, v.z}; }

    hb::InputSystem* input = nullptr;
    KeyPresser* presser = nullptr;
};

} // namespace playertest
