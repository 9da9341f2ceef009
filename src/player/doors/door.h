// player/doors/door: the house's doors. A Door sits on a door's trigger volume (tagged
// "Interactable"); pressing the interact button there opens the door's leaf, DoorObject, once.
// A locked door shows the HUD's "locked" notice instead, on every use, opened or not (locking an
// opened door does not close it). The leaf's tag records that it is open: "AlreadyOpen_Or_Locked";
// opening also untags the leaf's first two children (the trigger volume below it stops asking for
// the interact button and only runs the door again on walk-in).
//
// How each kind moves its leaf (game time, the tween module's default easing):
//   GlassDoor   local rotation to the Euler angles OpenDoorAxis over 2 s, then GlassDoorOpenClip
//   WoodenDoor  local rotation over 2 s, silent; a tuck-box door (Tuckbox) also enables Tuck's
//               animator, disables it again 2 s later (AnimatorFalse) and plays the end cut-scene
//   GarageDoor  local position to OpenDoorAxis over 4 s, then GarageDoorOpen
//   MainDoor    world rotation to the Euler angles OpenDoorAxis over 2 s, silent
//   TuckDoor    nothing moves
//
// The leaf carries a kinematic Rigidbody and its BoxCollider, so its collider follows the tween
// and the leaf is left out of the navmesh bake. While the leaf moves, a character it swings into
// is moved out of its way with the character's own controller (a sweep, so never through a wall).
//
// The opponent's way through: a NavMeshVolume on or below the door's object covers the doorway;
// its polygons are closed (flags 0) until the door opens, then walkable (kNavOpen). A door
// without one leaves the navmesh alone.
//
// Content:
//   {"type": "Door", "OpenDoorAxis": [0, -85, 0], "DoorObject": {"ref": 12}, "Locked": false,
//    "Tuckbox": false, "Tuck": null, "DoorState": 1}
// Main thread only. Depends on the engine scene, time (tweens), physics, nav, anim, audio,
// player/interaction (the HUD's locked notice and the end cut-scene).
#pragma once

#include "player/interaction/i_interactables.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"
#include "engine/scene/object.h"

#include <cstdint>

enum class Door_State : int32_t { GlassDoor = 0, WoodenDoor = 1, GarageDoor = 2, MainDoor = 3, TuckDoor = 4 };

class Door : public hb::Behaviour, public I_interactables {
public:
    static constexpr float kSwingSeconds = 2;  // rotating doors
    static constexpr float kGarageSeconds = 4; // the garage door's lift
    static constexpr float kTuckSeconds = 2;   // the tuck box's animation before it stops
    static constexpr uint16_t kNavOpen = 1;    // doorway polygons of an open door
    static constexpr uint16_t kNavClosed = 0;  // ... of a closed one: no path crosses them
    static constexpr const char* kOpenTag = "AlreadyOpen_Or_Locked";

    hb::Vec3 OpenDoorAxis{0};            // open pose: Euler degrees, or the garage door's local position
    hb::Ref<hb::SceneObject> DoorObject; // the moving leaf; its tag records the open state
    bool Locked = false;                 // refuses to open (and says so)
    bool Tuckbox = false;                // wooden doors: opening ends the level through Tuck
    hb::Ref<hb::SceneObject> Tuck;       // object with an Animator, used with Tuckbox
    Door_State DoorState = Door_State::WoodenDoor;

    void IsLocked(bool Status) { Locked = Status; }
    void OnInteract() override;
    void AnimatorFalse(); // disables Tuck's animator again

    void start() override;

    // True once the leaf carries the open tag.
    bool isOpen() const;

private:
    void openLeaf(hb::SceneObject& leaf);
    void swing(hb::SceneObject& leaf, bool world);
    void lift(hb::SceneObject& leaf);
    void setTuckAnimator(bool on);
    void setDoorway(uint16_t flags);
    void clearTheWay(hb::SceneObject& leaf);
    bool warnedNoLeaf_ = false;
};
