// player/objects/physical: objects that move and break under physics.
//
// WoodenBox (interactable): 1 s after it starts its Rigidbody turns kinematic (it rests where
// the content put it). OnInteract launches it — non-kinematic, a force of (0, 500, 1000) N along
// the world axes for one physics step — and advances the task. Hitting a collider tagged
// "SingleWindow" puts a copy of brokenWindow (pieces that are rigid bodies of their own) at the
// pose of brokenWindowpos, hides the intact window, pushes the box on by (0, 100, 500) N and
// plays GlassBreakClip.
//
// Breakables: touching a collider tagged "DropZone" (solid or a trigger volume) hides it and
// puts a copy of BreakMeshPrefab, the shattered version, in its place (DummyBreakMesh); with
// UpdateCheckPoint the first shatter plays the end cut-scene and every shatter turns the
// opponent to the player; then GlassBreakClip. Touched by the "Player" it gets (0, 500, 1000) N.
//
// PushObject (on the character): a bump of the character's controller into a collider with a
// non-kinematic Rigidbody sets that body's velocity to the move direction × PushStrength on the
// ground plane (vertical speed 0).
//
// Cake: while tagged "Cake", touching a collider on the layer "Ground" advances the task and
// the tag becomes "Untagged", so it counts once.
//
// Content:
//   {"type": "WoodenBox", "brokenWindow": {"ref": 3}, "brokenWindowpos": {"ref": 4}}
//   {"type": "Breakables", "BreakMeshPrefab": {"ref": 7}, "UpdateCheckPoint": true}
//   {"type": "PushObject", "PushStrength": 6}
//   {"type": "Cake"}   (on an object tagged "Cake" with a Rigidbody)
// Forces are newtons over one physics step, so the body's mass and drag decide the flight.
// Main thread only. Depends on the engine scene and physics, audio, player/interaction,
// player/objects/carried (spawnAt, settle).
#pragma once

#include "player/interaction/i_interactables.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"
#include "engine/scene/object.h"

#include <cstdint>

class WoodenBox : public hb::Behaviour, public I_interactables {
public:
    static inline const hb::Vec3 kLaunchForce{0, 500, 1000};
    static inline const hb::Vec3 kThroughWindowForce{0, 100, 500};
    static constexpr float kRestDelay = 1;

    hb::Ref<hb::SceneObject> brokenWindow;    // template of the broken window
    hb::Ref<hb::SceneObject> brokenWindowpos; // the intact window

    void start() override;
    void onCollisionEnter(const hb::Collision& c) override;
    void OnInteract() override;
    void isKinematicDelay();
};

class Breakables : public hb::Behaviour {
public:
    static inline const hb::Vec3 kKickForce{0, 500, 1000};

    hb::Ref<hb::SceneObject> BreakMeshPrefab; // the shattered version
    hb::Ref<hb::SceneObject> DummyBreakMesh;  // the last shattered copy (read-only)
    bool UpdateCheckPoint = false;            // the first shatter ends the level
    float Delay = 0;                          // content only
    int32_t i = 0;                            // shatters counted

    void onCollisionEnter(const hb::Collision& c) override;
    void onTriggerEnter(hb::Collider& other) override;

private:
    void shatter();
};

class PushObject : public hb::Behaviour {
public:
    float PushStrength = 6; // m/s given to a bumped body

    void onControllerColliderHit(const hb::ControllerHit& hit) override;
};

class Cake : public hb::Behaviour {
public:
    void onCollisionEnter(const hb::Collision& c) override;
};
