// player/tutorial/tutorial_spots: the trigger volume and the buttons of the tutorial's house.
//
// TriggerZoneMainMenu (a trigger volume): the first time the character (tag "Player") walks in it
// hides ObjectToDisactive (a gate, a marker), and with NextTask moves the tutorial on one step
// (TutorialHandler.NextControllActive, then NextBlackImage); then it hides itself, so it fires
// once. Anything else walking in is ignored.
// ButtonOff, the handlers of a "done" panel: InteractionBtn hides PickButton; InteractionBtn1
// shows Conguratlation and completeTurs, hides pannel and loads the main menu 2 s later
// (ChangeScence, straight to "MainMenu", not through the loading screen).
//
// Content:
//   {"type": "TriggerZoneMainMenu", "ObjectToDisactive": {"ref": 4}, "NextTask": true}
//   (with a {"type": "BoxCollider", "isTrigger": true} on the same object)
//   {"type": "ButtonOff", "PickButton": {"ref": 5}, "Conguratlation": {"ref": 6},
//    "completeTurs": {"ref": 7}, "pannel": {"ref": 8}}
// Main thread only. Depends on player/tutorial/tutorial_handler and the scene core.
#pragma once

#include "engine/physics/collider.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"

class TriggerZoneMainMenu : public hb::Behaviour {
public:
    hb::Ref<hb::SceneObject> ObjectToDisactive; // hidden when the character arrives
    bool NextTask = false;                      // arriving finishes the tutorial's current exercise

    void onTriggerEnter(hb::Collider& other) override;
};

class ButtonOff : public hb::Behaviour {
public:
    static constexpr float kSceneDelay = 2; // seconds from InteractionBtn1 to the main menu

    hb::Ref<hb::SceneObject> PickButton, Conguratlation, completeTurs, pannel;

    void InteractionBtn();
    void InteractionBtn1();
    void ChangeScence();
};
