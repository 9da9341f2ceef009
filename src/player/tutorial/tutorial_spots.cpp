/*
 * Carries arrivals and button presses in the tutorial's house to the rest of the game. A zone
 * passes the character's entry to the live TutorialHandler, while the panel's buttons switch
 * objects and leave for the main menu. The objects come from content through the HB_TYPE tables,
 * and show skips a reference that is unset.
 */
#include "player/tutorial/tutorial_spots.h"

#include "player/tutorial/tutorial_handler.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace {

void show(const hb::Ref<hb::SceneObject>& o, bool on) {
    if (hb::SceneObject* s = o.get()) s->setActive(on);
}

} // namespace

void TriggerZoneMainMenu::onTriggerEnter(hb::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    show(ObjectToDisactive, false);
    if (NextTask) {
        if (TutorialHandler* t = TutorialHandler::instance.get()) {
            t->NextControllActive();
            t->NextBlackImage();
        } else {
            hb::logWarning("TriggerZoneMainMenu '{}': no tutorial to move on", object().path());
        }
    }
    // Hides the zone even when no tutorial was found, so walking through again does not repeat the
    // warning.
    object().setActive(false);
}

HB_TYPE(TriggerZoneMainMenu) {
    t.field("ObjectToDisactive", &TriggerZoneMainMenu::ObjectToDisactive);
    t.field("NextTask", &TriggerZoneMainMenu::NextTask);
}

void ButtonOff::InteractionBtn() {
    show(PickButton, false);
}

void ButtonOff::InteractionBtn1() {
    show(Conguratlation, true);
    show(completeTurs, true);
    show(pannel, false);
    // The delayed call names its method by string, so a rename must change this text and the
    // t.method entry together.
    invoke("ChangeScence", kSceneDelay);
}

void ButtonOff::ChangeScence() {
    hb::engine().loadScene(TutorialHandler::kMainMenu);
}

HB_TYPE(ButtonOff) {
    t.field("PickButton", &ButtonOff::PickButton);
    t.field("Conguratlation", &ButtonOff::Conguratlation);
    t.field("completeTurs", &ButtonOff::completeTurs);
    t.field("pannel", &ButtonOff::pannel);
    t.method("InteractionBtn", &ButtonOff::InteractionBtn);
    t.method("InteractionBtn1", &ButtonOff::InteractionBtn1);
    t.method("ChangeScence", &ButtonOff::ChangeScence);
}
