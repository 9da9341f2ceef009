// player/movement_controller: the behaviour on the player character (the cat, the maid, the
// tutorial player) that turns the controls into motion.
//
// Every frame (update): sphere checks at the feet for ground and water; the stick ("Horizontal",
// "Vertical") taken relative to the camera's heading turns the character and walks or runs it
// through its CharacterController; the animation parameters follow; running on the run button
// drains the stamina bar (StaminaFillImage's fill amount) by 0.003 a frame and it refills by
// 0.003 a frame otherwise; the jump key starts a jump; gravity pulls. Disabling the behaviour
// stops all of it, gravity included.
//
// Controls: any source that drives the axes and keys of the input module — WASD/arrows, the left
// gamepad stick or the on-screen stick walk; key 304 (Shift, gamepad shoulders and triggers, or
// an on-screen button holding 304) runs; key 32 (Space, gamepad A, an on-screen button holding
// 32) jumps; RunTrue/RunFalse are the on-screen run button's press and release.
//
// Checks: the ground check ignores trigger volumes; the water check counts them (the pool's water
// is a trigger volume on the "Water" layer the character wades into).
//
// While the level has taken the controls away (player/controls_gate.h) every device and script
// reads released: the stick, the run and jump keys (so a run asked for by the button ends too).
//
// Depends on engine physics (CharacterController, checks, casts), input, anim (Animator),
// ui (Image), render (Camera), audio/sound_manager, player/level_calls, player/controls_gate and
// player/tutorial (the first jump of the tutorial).
#pragma once

#include "player/layer_mask.h"

#include "engine/anim/animator.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"

class MovementController : public hb::Behaviour {
public:
    // Stick magnitudes below this count as released.
    static constexpr float kMoveThreshold = 0.1f;
    // Stamina (bar fill) spent and regained per frame.
    static constexpr float kStaminaPerFrame = 0.003f;
    static constexpr int kRunKey = 304;           // left shift
    static constexpr int kJumpKey = 32;           // space
    static constexpr float kTakeOffDelay = 0.25f; // seconds from the key to the take-off
    static constexpr float kJumpLock = 1.0f;      // seconds after the take-off before the next jump
    static constexpr int kHiddenOnDeathChild = 6; // child of the character hidden on death

    hb::Ref<hb::CharacterController> controller; // performs every move (scene-set)
    player::LayerMask RayDetect;                 // layers the obstacle probe hits (scene-set)
    hb::Ref<hb::SceneObject> RaycastOrigin;      // start of the obstacle probe (scene-set)
    float RaycastLenght = 0;                     // length of the obstacle probe, metres
    float RaycastRadius = 0;                     // radius of the obstacle probe, metres
    hb::Ref<hb::Animator> animatorController;    // the character's animator (scene-set)
    hb::Ref<hb::Camera> PlayerCamera;            // its yaw is the stick's forward (scene-set)
    hb::Ref<hb::SceneObject> groundCheck;        // point at the feet; centre of the checks (scene-set)
    float speed = 2;                             // walking speed, m/s
    float Runspeed = 4;                          // running speed, m/s
    float turnSmoothTime = 0.1f;                 // seconds to settle the turn towards the stick
    float distanceToObstacle = 0;                // metres to the last obstacle the probe found
    float gravity = -9;                          // m/s²
    float groundDistance = 0.4f;                 // radius of the ground and water checks, metres
    player::LayerMask groundMask;                // layers that count as ground (scene-set)
    player::LayerMask WaterMask;                 // layers that count as water (scene-set)
    bool isGrounded = false;                     // this frame's ground check
    bool isInWater = false;                      // this frame's water check
    float jumpHeight = 3;                // jump strength: take-off speed √(jumpHeight × −gravity / 2)
    bool CanControll = true;             // the stick may move the character (it always turns it)
    bool RunCheck = false;               // running requested by the on-screen run button
    hb::Ref<hb::Image> StaminaFillImage; // the stamina bar; its fill (0..1) is the stamina
    bool InMainMenu = false;             // tutorial scene: the first jump advances the tutorial

    void start() override;
    void update() override;

    void IsControlable(bool status) { CanControll = status; }
    void SetSpeedToDefault() { speed = Defaultspeed; }
    void RunTrue() { RunCheck = true; }
    void RunFalse() { RunCheck = false; }
    // Hit by the opponent: control is taken away; whoever hit decides what follows.
    void RecieveDamage();
    // Killed (acid): the level fails and its fail panel follows 2 s later.
    void IsDie();
    // Sphere probe ahead of the character: a hit stops control, a clear path gives it back.
    void ObstacleAvoidance();
    // Take-off 0.25 s after the key, then 1 s before another jump may start.
    hb::Routine Jump();

    // State the registry does not carry, for tests and tools.
    float defaultSpeed() const { return Defaultspeed; }
    float verticalVelocity() const { return velocity.y; }
    bool jumpInProgress() const { return OneJumpCheck; }
    float stamina() const;

private:
    void setStamina(float v);
    void warnOnce(bool& flag, const char* what);

    float Defaultspeed = 2;
    float turnSmoothVelocity = 0; // degrees per second
    hb::Vec3 velocity{0};         // falling and jumping; only y ever changes
    int isJumpBoolHash = 0;
    bool OneJumpCheck = false;
    int jumpSerial_ = 0; // which jump holds the lock
    bool warnedController_ = false, warnedCamera_ = false, warnedBar_ = false, warnedJump_ = false;
};
