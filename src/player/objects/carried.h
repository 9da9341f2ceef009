// player/objects/carried: the things the character takes in its mouth or uses up.
//
// ObjectToPick (interactable): resting (shown, in reach) → carried (hidden; ObjectInCatMouth, the
// copy in the mouth, shown) → dropped (shown again at the mouth copy's pose, falling on its own
// Rigidbody) → delivered (its collider met a trigger tagged "DropZone": the task advances; 1 s
// later the body turns kinematic and the component goes, so it is neither picked nor delivered
// again). In the "Gameplay" scene a pick-up opens the level-complete panel at once, except in
// level 15; the first pick-up advances a task (in the tutorial: the tutorial's next step). The
// drop button (the HUD's DropButton; in the tutorial bound by content to DropButtonClick) drops
// what is carried; an object lying in the house is left where it is. An object destroyed while
// carried hides its mouth copy and the HUD's drop button. A pick-up names each
// shown drop zone that has no trigger collider (nothing could be delivered there).
//
// RollerScates (with an ObjectToPick on the same skates, level 15): each of the first two
// entries into a drop zone advances one task (the second also sets the zone's shown state to
// DropZoneActive); later ones do nothing. An entry counts when the skates were not in that zone
// already: their second collider following the first in is the same delivery. The skates' ObjectToPick leaves
// the drop zones to them: its pick-up still wins nothing in level 15 and its first pick-up is a task step,
// but it counts no delivery. 1 s after each delivery the HUD's drop and interact buttons hide; after the
// first the skates stay loose and can be carried on, after the second the body turns kinematic and the
// ObjectToPick goes.
//
// Pickable (interactable): a copy of Partcicle where it stands, then it hides. No task step.
//
// Content:
//   {"type": "ObjectToPick", "ObjectInCatMouth": {"ref": 4}, "DropZoneActive": false}
//   {"type": "RollerScates", "DropZoneActive": true}
//   {"type": "Pickable", "Partcicle": {"ref": 9}}
// The object needs a trigger volume (for the character) and, to drop, a Rigidbody with a solid
// collider; a drop zone needs a trigger collider tagged "DropZone".
// Main thread only. Depends on the engine scene, physics and ui, audio, player/interaction, player/tutorial.
#pragma once

#include "player/interaction/i_interactables.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/widgets.h"

#include <cstdint>

class ObjectToPick : public hb::Behaviour, public I_interactables {
public:
    static constexpr int kNoWinLevel = 15; // the roller-skate level: carrying is the task there
    static constexpr float kSettleDelay = 1;

    hb::Ref<hb::SceneObject> ObjectInCatMouth; // the copy shown in the mouth while carried
    float Delay = 0;                           // content only
    bool OneTime = false;                      // the pick-up has advanced its task
    bool OneTimeDrop = false;                  // a drop zone has taken it
    bool DropZoneActive = false;               // the zone's shown state after delivery
    bool Breakables = false;                   // content only
    bool InGameplay = false;                   // set at start: the scene is "Gameplay"

    void start() override;
    void onDestroy() override;
    void onTriggerEnter(hb::Collider& other) override;

    void OnInteract() override;
    void DropButtonClick();
    void kinematicDelay();
    bool carried() const { return live_.carried; }

private:
    // Run-time state; a copy of the object starts without it.
    struct Live {
        hb::Ref<hb::Button> dropWidget;
        int listener = 0;
        bool carried = false;
        Live() = default;
        Live(const Live&) {}
        Live& operator=(const Live&) { return *this; }
    } live_;
};

class RollerScates : public hb::Behaviour {
public:
    static constexpr int kCountedDeliveries = 2;

    float Delay = 0;          // content only
    bool OneTime = false;     // content only
    bool OneTimeDrop = false; // content only
    bool DropZoneActive = false;
    int32_t Count = 0; // deliveries so far

    void onTriggerEnter(hb::Collider& other) override;
    void onTriggerExit(hb::Collider& other) override;
    void onDisable() override;
    void kinematicDelay();

private:
    // Run-time state; a copy of the skates starts without it.
    struct Live {
        hb::Ref<hb::SceneObject> zone; // the drop zone the skates are in, if any
        int inside = 0;                // how many of the skates' colliders are in it
        Live() = default;
        Live(const Live&) {}
        Live& operator=(const Live&) { return *this; }
    } live_;
};

class Pickable : public hb::Behaviour, public I_interactables {
public:
    float Delay = 0; // content only
    hb::Ref<hb::SceneObject> Partcicle;

    void start() override;
    void OnInteract() override;
};

namespace player {
// Shows a copy of TEMPLATE at the position and rotation of AT; nullptr without a template.
hb::SceneObject* spawnAt(const hb::SceneObject* templ, const hb::Transform& at);
// Makes the Rigidbody on O kinematic (a warning when it has none).
void settle(hb::SceneObject& o);
// One warning for each shown object tagged "DropZone" without a trigger collider on it or below
// it (nothing can be delivered there); each zone is named once per run.
void checkDropZones();
} // namespace player
