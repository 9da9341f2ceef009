// player/zones/button_volumes: trigger volumes that show a button of the level's content while
// the character stands in them — the toy-truck box, the fridge and the cheese. Each reacts to
// every collider that enters (not once), and each keeps a static Instance (the first one to
// come alive in the scene) so the level controller can hide or show its button
// (GameplayHandler.AnimatorFrige and Cheese).
//
// TuckBocOpen: this object's own tag "TuckBox": interactbtn shows and the HUD's virtual stick
//   hides; own tag "Box": interactbtn shows; any other own tag: it hides. Its button's
//   AnimatorFalse hides interactbtn, starts the animator of Tuck and plays the end cut-scene.
// FrigeOpen: the "Player" enters: the level's generic interaction button hides and PickButton
//   shows; anything else entering hides PickButton.
// CheeseCollider: ButtonInteract shows when the "Player" enters and hides when anything else does.
//
// Content:
//   {"type": "TuckBocOpen", "Tuck": {"ref": 7}, "interactbtn": {"ref": 8}}   (object tagged "TuckBox")
//   {"type": "FrigeOpen", "PickButton": {"ref": 9}}  {"type": "CheeseCollider", "ButtonInteract": {"ref":
//   10}}
// Each names itself once in a warning when it has no trigger volume.
// Main thread only. Depends on the engine scene, physics and anim, player/interaction/level_link.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace hb {
class Collider;
}

class TuckBocOpen : public hb::Behaviour {
public:
    static inline hb::Ref<TuckBocOpen> Instance;

    hb::Ref<hb::SceneObject> Tuck;        // carries the Animator started by AnimatorFalse
    hb::Ref<hb::SceneObject> interactbtn; // the button that opens the box

    void awake() override;
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
    void AnimatorFalse();
};

class FrigeOpen : public hb::Behaviour {
public:
    static inline hb::Ref<FrigeOpen> Instance;

    hb::Ref<hb::SceneObject> Frige;      // content only
    hb::Ref<hb::SceneObject> PickButton; // the button that opens the fridge

    void awake() override;
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};

class CheeseCollider : public hb::Behaviour {
public:
    static inline hb::Ref<CheeseCollider> Instance;

    hb::Ref<hb::SceneObject> ButtonInteract;

    void awake() override;
    void start() override;
    void onTriggerEnter(hb::Collider& other) override;
};
