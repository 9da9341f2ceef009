// player/interaction/player_manager: the behaviour on the player character that reacts to the
// trigger volumes the character walks into, offers the interact and drop buttons, forwards an
// interact press to the object in reach, and runs the player's side of being caught.
//
// Entering a trigger volume, in this order:
//   1. a collider on the layer "Water": the splash clip (WaterEnterClip) and a copy of
//      WaterParticle at WaterParticlePos (gone 3 s later); the other steps still run;
//   2. an object with an I_interactables component: tagged "Interactable", it comes in reach and
//      the interact button shows; untagged, its OnInteract() runs at once (walk-in objects);
//   3. an object tagged "DropZone": the drop button shows (what is dropped hides it again).
// Leaving a tagged interactable takes it out of reach. While volumes overlap, the nearest object
// in reach (by distance from the character to the object, taken when a volume is entered or left) is the
// one the button uses; the button hides only when nothing is left in reach.
//
// Buttons: in a scene with the HUD (UIManager) the interact button is the HUD's InteractButton;
// elsewhere (the tutorial) it is the first child of the scene-set InteractButton. DropButton is
// always the scene-set object. Keyboard E / gamepad X press the interact button and Q / gamepad Y
// the drop button, only while that button shows and the controls are live (player/controls_gate),
// through the same click as a tap.
//
// Catch(): the opponent's catch sequence calls it; ignored once the level is won or lost (and
// after the first catch). It hides the opponent's dummy, shows CatchParticle and RotatorTarget,
// hides PlayerTarget, asks the HUD for the fail panel 3 s later, stops the menu music and plays
// FightClip.
//
// Content:
//   {"type": "PlayerManager", "PlayerTarget": {"ref": 5}, "RotatorTarget": {"ref": 6},
//    "CatchParticle": {"ref": 7}, "InteractButton": {"ref": 8}, "DropButton": {"ref": 9},
//    "WaterParticle": {"ref": 10}, "WaterParticlePos": {"ref": 11}}
// Main thread only. Depends on the engine scene, physics, input and ui, audio,
// player/interaction/i_interactables and level_link.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/widgets.h"

#include <vector>

class PlayerManager : public hb::Behaviour {
public:
    static constexpr int kInteractKey = 101; // E (gamepad X)
    static constexpr int kDropKey = 113;     // Q (gamepad Y)
    static constexpr float kFailPanelDelay = 3;
    static constexpr float kSplashLifetime = 3; // seconds a splash copy lives

    hb::Ref<hb::SceneObject> PlayerTarget;       // hidden when caught
    hb::Ref<hb::SceneObject> RotatorTarget;      // shown when caught
    hb::Ref<hb::SceneObject> InteractableObject; // in reach: what the interact button uses (read-only)
    hb::Ref<hb::SceneObject> CatchParticle;      // shown when caught
    hb::Ref<hb::SceneObject> InteractButton;     // replaced by the HUD's button where there is a HUD
    hb::Ref<hb::SceneObject> DropButton;         // shown on entering a drop zone
    hb::Ref<hb::SceneObject> WaterParticle;      // splash template
    hb::Ref<hb::SceneObject> WaterParticlePos;   // where the splash appears

    void start() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(hb::Collider& other) override;
    void onTriggerExit(hb::Collider& other) override;

    void OnInteractBtnClick();
    void Catch();

private:
    void wireButtons();
    void splash();
    void chooseNearest();
    static void pressIfShown(const hb::SceneObject* button, const hb::Ref<hb::Button>& widget);

    // Run-time state; a copy of the character starts without it.
    struct Live {
        hb::Ref<hb::Button> interactWidget, dropWidget;
        int listener = 0;
        bool caught = false;
        std::vector<hb::Ref<hb::SceneObject>> inReach; // tagged interactables around the character
        Live() = default;
        Live(const Live&) {}
        Live& operator=(const Live&) { return *this; }
    } live_;
};
