// player/zones/level_triggers: trigger volumes that end the level when the right thing enters
// them, and the level-12 trap button. Each reacts to whatever collider enters its own trigger
// volume; the tag tested is the entering collider's object's, unless said otherwise.
//
// LevelCompleteTrigger: anything enters, and this object's own tag is "Trigger": the end cut-scene.
// ShoseLevelComplete:   something tagged "Shoes" enters: the end cut-scene.
// TriggerLevelCom:      the "Player" enters: the level-complete panel at once (no cut-scene).
// LevelTrigger:         the "Player" enters: the end cut-scene.
// InteracableButton:    the "Player" enters: in level 12 Particale shows; the HUD button
//   Interacablebutton shows and this volume hides (it fires once). The button's ButtonAction
//   plays the end cut-scene and hides Trap.
//
// Content:
//   {"type": "LevelTrigger"}   (on an object with a BoxCollider "isTrigger": true)
//   {"type": "InteracableButton", "Particale": {"ref": 3}, "Interacablebutton": {"ref": 4},
//    "Trap": {"ref": 5}}   and on the button: {"type": "InteracableButton", "method": "ButtonAction", ...}
// Each names itself once in a warning when it has no trigger volume.
// Main thread only. Depends on the engine scene and physics, player/interaction/level_link.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace hb {
class Collider;
}

class LevelCompleteTrigger : public hb::Behaviour {
public:
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};

class ShoseLevelComplete : public hb::Behaviour {
public:
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};

class TriggerLevelCom : public hb::Behaviour {
public:
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};

class LevelTrigger : public hb::Behaviour {
public:
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};

class InteracableButton : public hb::Behaviour {
public:
    static constexpr int kParticleLevel = 12; // the level whose Particale shows

    hb::Ref<hb::SceneObject> Particale;         // shown in level 12
    hb::Ref<hb::SceneObject> Interacablebutton; // the HUD button that springs the trap
    hb::Ref<hb::SceneObject> Trap;              // hidden by the button
    hb::Ref<hb::SceneObject> FireParticale;     // content only

    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
    void ButtonAction();
};
