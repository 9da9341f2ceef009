// player/zones/task_switches: the spots that finish a task (both are I_interactables: a volume
// tagged "Interactable" offers the interact button, an untagged one runs when the character
// walks in; a HUD button may call OnInteract too).
//
// Disactive (something the player takes away, knocks over or opens): with Destroy the object
//   is removed Delay seconds later, else it hides at once; then, with CheckPointUpdate, in level
//   14 the `free` object shows (the hamster set free) and in every level the task advances with
//   Delay as the end-of-level delay. It works once, also while a delayed removal is pending.
// ObjectActive (something the player sets up): shows ObjectToActive; with UpdateCheckPoint the
//   task advances with Delay as the end-of-level delay. It works on every use, so content keeps
//   it in the task's own group (hidden when the task advances).
//
// Content:
//   {"type": "Disactive", "CheckPointUpdate": true, "Destroy": true, "Delay": 3, "free": {"ref": 4}}
//   {"type": "ObjectActive", "ObjectToActive": {"ref": 5}, "UpdateCheckPoint": true, "Delay": 0}
// Main thread only. Depends on the engine scene, player/interaction (I_interactables, level_link).
#pragma once

#include "player/interaction/i_interactables.h"
#include "player/zones/once.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class Disactive : public hb::Behaviour, public I_interactables {
public:
    static constexpr int kFreeLevel = 14; // the level whose `free` object is shown

    bool CheckPointUpdate = false;
    bool Destroy = false;
    float Delay = 0;               // seconds: the removal's delay and the end-of-level delay
    hb::Ref<hb::SceneObject> free; // shown in level 14

    void start() override;
    void OnInteract() override;

private:
    player::Once fired_;
};

class ObjectActive : public hb::Behaviour, public I_interactables {
public:
    hb::Ref<hb::SceneObject> ObjectToActive;
    bool UpdateCheckPoint = false;
    float Delay = 0; // seconds: the end-of-level delay

    void start() override;
    void OnInteract() override;
};
