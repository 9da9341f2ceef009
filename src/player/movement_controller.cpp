/*
 * Drives the character by two separate controller moves per frame: one along the stick's heading,
 * one from the vertical velocity. Jump() is a routine that runs beside update(): it sets
 * velocity.y after a delay, and update() then integrates it with gravity. CanControll is the
 * shared switch that RecieveDamage(), IsDie() and ObstacleAvoidance() write; it blocks the stick's
 * movement but not turning, stamina, jumping or gravity. start() must come before update(), as it
 * prepares the animator hash.
 */
#include "player/movement_controller.h"

#include "player/controls_gate.h"
#include "player/level_calls.h"
#include "player/smooth_damp.h"
#include "player/tutorial/tutorial_handler.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"

#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>
#include <cmath>

namespace {
// 180/π: atan2 returns radians, while the yaw angles here are in degrees.
constexpr float kRadToDeg = 57.29578f;
} // namespace

// Each warning has its own flag, so a check repeated every frame in update() logs a single line.
void MovementController::warnOnce(bool& flag, const char* what) {
    if (flag) return;
    flag = true;
    hb::logWarning("MovementController on '{}': {}", object().name, what);
}

float MovementController::stamina() const {
    // Without a bar the character runs on a full one that never drains.
    return StaminaFillImage ? StaminaFillImage->fillAmount() : 1.0f;
}

void MovementController::setStamina(float v) {
    if (hb::Image* bar = StaminaFillImage.get()) bar->setFillAmount(v);
}

void MovementController::start() {
    // Remembers the scene's value for SetSpeedToDefault(); a speed changed before this point
    // becomes the default.
    Defaultspeed = speed;
    isJumpBoolHash = hb::Animator::stringToHash("isJumpBool");
    if (!controller) warnOnce(warnedController_, "no character controller; it cannot move");
    if (!PlayerCamera) warnOnce(warnedCamera_, "no camera; the stick's forward is the world's +Z");
    if (!StaminaFillImage) warnOnce(warnedBar_, "no stamina bar; running never tires");
}

void MovementController::update() {
    const float dt = hb::Time::deltaTime();
    hb::PhysicsWorld& world = hb::physics();
    hb::Animator* anim = animatorController.get();
    hb::CharacterController* cc = controller.get();
    if (!cc) warnOnce(warnedController_, "no character controller; it cannot move");

    // 1. Ground and water under the feet.
    const hb::Vec3 feet = groundCheck ? groundCheck->transform.position() : transform().position();
    // Both checks run before this frame's moves, so they describe where the previous frame left
    // the character.
    isGrounded = world.checkSphere(feet, groundDistance, groundMask.bits, hb::QueryTriggers::Ignore);
    isInWater = world.checkSphere(feet, groundDistance, WaterMask.bits, hb::QueryTriggers::Collide);
    if (anim) anim->setBool("IsGrounded", isGrounded);

    // 2. Landing keeps a small downward pull so the controller stays pressed to the floor.
    if (isGrounded && velocity.y < 0) velocity.y = -2;

    // 3. Stick; its length is deliberately not clamped (a keyboard diagonal is faster). With the
    // controls taken away every input reads released, whatever device drives it.
    const bool live = player::controlsLive();
    const float h = live ? hb::Input::getAxis("Horizontal") : 0.0f;
    const float v = live ? hb::Input::getAxis("Vertical") : 0.0f;
    const float m = glm::length(hb::Vec3(h, 0, v));

    // With h = v = 1, m is about 1.41, so a walking speed of 2 becomes roughly 2.83 m/s.
    if (m >= kMoveThreshold) {
        // 4.1-4.2 Heading relative to the camera; the body turns smoothly towards it.
        const float cameraYaw = PlayerCamera ? PlayerCamera->transform().eulerAngles().y : 0.0f;
        // Passing h first makes 0° the forward direction and 90° the right. Stick right (1, 0)
        // under a camera yaw of 30° gives 120°.
        const float targetAngle = std::atan2(h, v) * kRadToDeg + cameraYaw;
        // turnSmoothVelocity carries the turn rate from frame to frame, so it must stay a member;
        // a local would restart the smoothing every frame.
        const float yaw = player::smoothDampAngle(transform().eulerAngles().y, targetAngle,
                                                  turnSmoothVelocity, turnSmoothTime, dt);
        transform().setRotation(hb::quatFromEuler({0, yaw, 0}));
        // 4.3 Motion follows the stick at once, not the body's smoothed turn.
        const hb::Vec3 dir = glm::normalize(hb::quatFromEuler({0, targetAngle, 0}) * hb::Vec3(0, 0, 1));

        // Running needs ground. In the air the walking branch applies even with RunCheck set, and
        // the bar then neither drains nor refills.
        if (((live && hb::Input::getKey(kRunKey)) || RunCheck) && isGrounded) {
            // 4.4 Running.
            if (CanControll) {
                if (anim) {
                    anim->setBool("IsRunning", true);
                    anim->setFloat("Velocity", m);
                    anim->setFloat("SwimVelocity", 0);
                }
                if (cc) cc->move(dir * m * Runspeed * dt);
            }
            // Draining does not depend on CanControll. A full bar lasts about 333 frames of a
            // button run, some 5.6 s at 60 frames per second; once it is empty the request is
            // dropped and the refill below starts in the same frame.
            if (stamina() > 0)
                setStamina(stamina() - kStaminaPerFrame);
            else
                RunCheck = false;
        } else {
            // 4.5 Walking, wading or steering in the air.
            if (anim) anim->setBool("IsRunning", false);
            // The body has already turned by now, so without control the character still faces the
            // stick but stays in place.
            if (CanControll) {
                if (anim) {
                    if (isGrounded) {
                        anim->setFloat("Velocity", m);
                        anim->setFloat("SwimVelocity", 0);
                    } else if (isInWater) {
                        // Out of the water and off the ground neither branch runs, so both
                        // parameters keep their last values through a jump.
                        anim->setFloat("SwimVelocity", m);
                        anim->setFloat("Velocity", 0);
                    }
                }
                if (cc) cc->move(dir * m * speed * dt);
            }
        }
    } else {
        // 5. Released: letting go of the stick also ends a run asked for by the button.
        if (anim) {
            anim->setFloat("Velocity", 0);
            anim->setFloat("SwimVelocity", 0);
            anim->setFloat("RunVelocity", 0);
            anim->setBool("IsRunning", false);
        }
        RunCheck = false;
    }

    // 6. Refill whenever the button is not asking to run (also in a frame the run key drained it).
    if (!RunCheck) setStamina(stamina() + kStaminaPerFrame);

    // 7. Jump from the ground or from the water, one at a time.
    if (live && hb::Input::getKeyDown(kJumpKey) && (isGrounded || isInWater) && !OneJumpCheck) {
        startRoutine(Jump());
        if (InMainMenu) {
            if (TutorialHandler* t = TutorialHandler::instance.get()) {
                t->NextControllActive();
                t->NextBlackImage();
            } else {
                hb::logInfo("MovementController: a first jump with no tutorial to move on");
            }
            // Cleared even when no tutorial was found, so later jumps skip this block.
            InMainMenu = false;
        }
    } else if (anim) {
        anim->setBool(isJumpBoolHash, false);
    }

    // 8. Gravity, whether or not the player has control.
    velocity.y += gravity * dt;
    // Gravity is added before moving: from -2 with gravity -9 and a 0.02 s frame, velocity.y
    // becomes -2.18 and the character drops about 0.044 m.
    if (cc) cc->move(velocity * dt);
}

hb::Routine MovementController::Jump() {
    // Hiding the character ends its routines mid-wait; the lock must not outlive this jump, or
    // the character could never jump again once shown. The guard runs however the routine ends.
    struct LockRelease {
        // A Ref, because the routine's frame may be torn down after the behaviour itself is gone.
        hb::Ref<MovementController> self;
        int jump;
        ~LockRelease() {
            if (MovementController* m = self.get(); m && m->jumpSerial_ == jump) m->OneJumpCheck = false;
        }
    };
    // The serial ties the guard to its own jump. If jump 1's frame is destroyed after jump 2 has
    // begun, 1 no longer matches jumpSerial_ and jump 2 keeps its lock.
    const LockRelease release{this, ++jumpSerial_};
    OneJumpCheck = true;
    if (hb::Animator* anim = animatorController.get()) anim->setTrigger("jump");
    if (AudioClipsSource* clips = AudioClipsSource::Instance.get())
        if (SoundManager* sound = SoundManager::instance()) sound->PlayEffect(clips->JumpClip);
    co_await hb::waitSeconds(kTakeOffDelay);
    // With jumpHeight 3 and gravity -9 this is 13.5, a take-off speed of about 3.67 m/s that peaks
    // near 0.75 m, so jumpHeight is a strength and not metres. Gravity must be negative for any
    // lift.
    const float lift = jumpHeight * -0.5f * gravity;
    if (lift < 0) warnOnce(warnedJump_, "jumpHeight and gravity give no take-off speed");
    // The clamp keeps sqrt away from a negative value, which would put NaN into velocity. A
    // positive result also survives the landing reset in update(), which acts on falling speeds
    // alone.
    velocity.y = std::sqrt(std::max(0.0f, lift));
    // The lock spans both waits, 1.25 s from the start of the jump.
    co_await hb::waitSeconds(kJumpLock);
    OneJumpCheck = false;
}

void MovementController::RecieveDamage() {
    // Control stays off until IsControlable(true) or a clear ObstacleAvoidance() probe sets it
    // again.
    CanControll = false;
    if (hb::Animator* anim = animatorController.get()) anim->setTrigger("ReceiveDamage");
}

void MovementController::IsDie() {
    if (hb::Animator* anim = animatorController.get()) anim->setTrigger("Die");
    CanControll = false;
    // Fired after control is off, so the level's handler already sees a character that the stick
    // cannot move.
    player::levelHooks().characterDied.fire();
    // The child is found by position, so reordering the character's children changes which one
    // disappears.
    if (hb::SceneObject* part = object().child(kHiddenOnDeathChild))
        part->setActive(false);
    else
        hb::logWarning("MovementController on '{}': no child {} to hide on death", object().name,
                       kHiddenOnDeathChild);
}

// Each call overwrites CanControll with the probe's result, whatever set it before. update() does
// not call this, so the value changes only when something else runs the probe.
void MovementController::ObstacleAvoidance() {
    const hb::Vec3 origin = RaycastOrigin ? RaycastOrigin->transform.position() : transform().position();
    hb::RaycastHit hit;
    if (hb::physics().sphereCast(origin, RaycastRadius, transform().forward(), RaycastLenght, &hit,
                                 RayDetect.bits)) {
        CanControll = false;
        hb::logInfo("Did Hit");
        if (hb::Animator* anim = animatorController.get()) anim->setFloat("Velocity", 0);
        // Kept after the path clears, so it is meaningful as the last hit and not as the current
        // distance.
        distanceToObstacle = hit.distance;
    } else {
        hb::logInfo("Did not Hit");
        CanControll = true;
    }
}

// Content and callers bind to these exact strings, unusual spellings such as "RaycastLenght" and
// "RecieveDamage" included, so correcting one here would break them.
HB_TYPE(MovementController) {
    t.field("controller", &MovementController::controller);
    t.field("RayDetect", &MovementController::RayDetect);
    t.field("RaycastOrigin", &MovementController::RaycastOrigin);
    t.field("RaycastLenght", &MovementController::RaycastLenght);
    t.field("RaycastRadius", &MovementController::RaycastRadius);
    t.field("animatorController", &MovementController::animatorController);
    t.field("PlayerCamera", &MovementController::PlayerCamera);
    t.field("groundCheck", &MovementController::groundCheck);
    t.field("speed", &MovementController::speed);
    t.field("Runspeed", &MovementController::Runspeed);
    t.field("turnSmoothTime", &MovementController::turnSmoothTime);
    t.field("distanceToObstacle", &MovementController::distanceToObstacle);
    t.field("gravity", &MovementController::gravity);
    t.field("groundDistance", &MovementController::groundDistance);
    t.field("groundMask", &MovementController::groundMask);
    t.field("WaterMask", &MovementController::WaterMask);
    t.field("isGrounded", &MovementController::isGrounded);
    t.field("isInWater", &MovementController::isInWater);
    t.field("jumpHeight", &MovementController::jumpHeight);
    t.field("CanControll", &MovementController::CanControll);
    t.field("RunCheck", &MovementController::RunCheck);
    t.field("StaminaFillImage", &MovementController::StaminaFillImage);
    t.field("InMainMenu", &MovementController::InMainMenu);
    t.method("IsControlable", &MovementController::IsControlable);
    t.method("SetSpeedToDefault", &MovementController::SetSpeedToDefault);
    t.method("RunTrue", &MovementController::RunTrue);
    t.method("RunFalse", &MovementController::RunFalse);
    t.method("RecieveDamage", &MovementController::RecieveDamage);
    t.method("IsDie", &MovementController::IsDie);
    t.method("ObstacleAvoidance", &MovementController::ObstacleAvoidance);
}
