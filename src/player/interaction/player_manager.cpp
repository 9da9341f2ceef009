/*
 * Tracks the tagged objects whose trigger volumes the character is inside, and turns a button
 * press into OnInteract() on the nearest one. The trigger callbacks edit live_.inReach,
 * chooseNearest() prunes it and writes InteractableObject, and OnInteractBtnClick() reads that
 * result. The widgets that update() presses and the click listener both come from wireButtons(),
 * so key presses have no effect until start() has run. Catch() is a separate path, guarded by its
 * own flag in live_.
 */
#include "player/interaction/player_manager.h"

#include "audio/sound_cues.h"
#include "player/controls_gate.h"
#include "player/interaction/i_interactables.h"
#include "player/interaction/level_link.h"

#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>

namespace {

hb::Button* buttonOn(const hb::SceneObject* o) {
    if (!o) return nullptr;
    if (hb::Button* b = o->getComponent<hb::Button>()) return b;
    return o->getComponentInChildren<hb::Button>(true);
}

void show(const hb::Ref<hb::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

} // namespace

namespace player {

// Tests each component with dynamic_cast, so a class that implements I_interactables next to its
// behaviour base is found. If an object has several, the first in component order wins.
I_interactables* interactableOn(const hb::SceneObject* o) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (auto* i = dynamic_cast<I_interactables*>(c.get())) return i;
    return nullptr;
}

// A Button counts as reachable without a collider, because it is pressed rather than walked into.
// Otherwise a trigger collider on the object or its children is needed; disabledToo also accepts
// one that is switched off at the moment.
bool warnIfNoTrigger(const hb::Behaviour& who, bool disabledToo) {
    if (who.object().getComponent<hb::Button>()) return true;
    std::vector<hb::Collider*> colliders;
    who.object().getComponentsInChildren(colliders, true);
    for (hb::Collider* c : colliders)
        if (c->isTrigger && (c->enabled() || disabledToo)) return true;
    hb::logWarning("{} '{}' has no trigger volume: the character can never reach it",
                   who.typeInfo() ? who.typeInfo()->name : "interactable", who.object().path());
    return false;
}

} // namespace player

void PlayerManager::start() {
    wireButtons();
}

void PlayerManager::wireButtons() {
    hb::Button* interact = nullptr;
    if (player::level::hudPresent()) {
        // Overwrites the scene-set reference, so each later show() and key press acts on the HUD's
        // object.
        InteractButton = player::level::hudInteractButton();
        interact = buttonOn(InteractButton.get());
    } else if (InteractButton && InteractButton->childCount() > 0) {
        // Looks at child 0 itself and no deeper, unlike buttonOn(), so the Button must sit
        // directly on that child.
        interact = InteractButton->child(0)->getComponent<hb::Button>();
    }
    if (interact) {
        // The lambda holds a Ref instead of a raw this, so a click that arrives after the manager
        // is gone does nothing. The returned id is kept because onDestroy() needs it to unhook
        // from a button that may outlive this behaviour.
        live_.listener = interact->onClick.addListener([self = hb::Ref<PlayerManager>(this)] {
            if (self) self->OnInteractBtnClick();
        });
        live_.interactWidget = interact;
    } else {
        hb::logWarning("PlayerManager '{}': no interact button widget; E and the interact button do nothing",
                       object().path());
    }
    // A missing drop widget is accepted silently, since pressIfShown() checks for an empty one.
    live_.dropWidget = buttonOn(DropButton.get());
}

void PlayerManager::onDestroy() {
    if (hb::Button* b = live_.interactWidget.get()) b->onClick.removeListener(live_.listener);
}

void PlayerManager::pressIfShown(const hb::SceneObject* button, const hb::Ref<hb::Button>& widget) {
    if (button && button->activeInHierarchy() && widget) widget->Click();
}

void PlayerManager::update() {
    // The keys press the buttons themselves, so they reach exactly what a tap would and nothing
    // while the button is hidden or the controls are taken away.
    if (!player::controlsLive()) return;
    if (hb::Input::getKeyDown(kInteractKey)) pressIfShown(InteractButton.get(), live_.interactWidget);
    if (hb::Input::getKeyDown(kDropKey)) pressIfShown(DropButton.get(), live_.dropWidget);
}

void PlayerManager::splash() {
    audio::playEffect(&AudioClipsSource::WaterEnterClip);
    if (!WaterParticle) return;
    hb::SceneObject* copy = hb::engine().instantiate(*WaterParticle);
    if (WaterParticlePos) {
        copy->transform.setPosition(WaterParticlePos->transform.position());
        copy->transform.setRotation(WaterParticlePos->transform.rotation());
    }
    // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
    copy->setActive(true);
    // A splash is over in moments; copies left behind would pile up with every swim.
    hb::destroy(copy, kSplashLifetime);
}

void PlayerManager::chooseNearest() {
    // Pruning has to come first because dist() dereferences each entry. It also drops objects that
    // were destroyed or hidden while the character stood inside them, without waiting for an exit
    // event.
    std::erase_if(live_.inReach, [](const hb::Ref<hb::SceneObject>& o) {
        return !o || !o->activeInHierarchy() || !player::interactableOn(o.get());
    });
    const hb::Vec3 me = transform().position();
    auto dist = [&](const hb::Ref<hb::SceneObject>& o) { return glm::length(o->transform.position() - me); };
    // With objects 3 m and 1.5 m away the second is chosen; on a tie the one that entered the list
    // earlier stays. An empty list gives end(), which becomes an empty reference below.
    auto best = std::min_element(live_.inReach.begin(), live_.inReach.end(),
                                 [&](const auto& a, const auto& b) { return dist(a) < dist(b); });
    InteractableObject = best == live_.inReach.end() ? hb::Ref<hb::SceneObject>() : *best;
}

void PlayerManager::onTriggerEnter(hb::Collider& other) {
    const int water = hb::layerFromName("Water");
    hb::SceneObject& o = other.object();
    // A negative index means the layer table has no "Water", and then nothing splashes.
    if (water >= 0 && other.layer() == water) splash();

    if (I_interactables* it = player::interactableOn(&o)) {
        if (o.compareTag("Interactable")) {
            // An object with several trigger colliders can enter more than once, so the search
            // keeps it to one entry.
            if (std::find(live_.inReach.begin(), live_.inReach.end(), hb::Ref<hb::SceneObject>(&o)) ==
                live_.inReach.end())
                live_.inReach.push_back(&o);
            chooseNearest();
            show(InteractButton, true);
        } else {
            it->OnInteract();
        }
    }
    if (o.compareTag("DropZone")) show(DropButton, true);
}

void PlayerManager::onTriggerExit(hb::Collider& other) {
    hb::SceneObject& o = other.object();
    // Leaving a drop zone that is not also a tagged interactable ends here, so the drop button
    // keeps its state.
    if (!o.compareTag("Interactable") || !player::interactableOn(&o)) return;
    std::erase(live_.inReach, hb::Ref<hb::SceneObject>(&o));
    chooseNearest();
    show(InteractButton, InteractableObject.isValid());
}

void PlayerManager::OnInteractBtnClick() {
    // Looked up again at press time, because the object may have been destroyed since the last
    // trigger event.
    I_interactables* it = player::interactableOn(InteractableObject.get());
    if (!it) return;
    it->OnInteract();
    // Hiding comes after OnInteract(), so it overrides whatever that call did to the button's
    // visibility.
    show(InteractButton, false);
}

void PlayerManager::Catch() {
    if (live_.caught || player::level::outcomeDecided()) return;
    // Set before any effect runs, so a repeated call cannot open the fail panel or play the clip
    // twice.
    live_.caught = true;
    player::level::hideOpponentDummy();
    show(CatchParticle, true);
    show(PlayerTarget, false);
    show(RotatorTarget, true);
    player::level::openLevelFail(kFailPanelDelay);
    audio::stopMusic(&AudioClipsSource::MainMenuClip);
    audio::playEffect(&AudioClipsSource::FightClip);
}

// These strings are the keys scene content uses, so renaming one breaks scenes that set it.
HB_TYPE(PlayerManager) {
    t.field("PlayerTarget", &PlayerManager::PlayerTarget);
    t.field("RotatorTarget", &PlayerManager::RotatorTarget);
    t.field("InteractableObject", &PlayerManager::InteractableObject);
    t.field("CatchParticle", &PlayerManager::CatchParticle);
    t.field("InteractButton", &PlayerManager::InteractButton);
    t.field("DropButton", &PlayerManager::DropButton);
    t.field("WaterParticle", &PlayerManager::WaterParticle);
    t.field("WaterParticlePos", &PlayerManager::WaterParticlePos);
    t.method("OnInteractBtnClick", &PlayerManager::OnInteractBtnClick);
    t.method("Catch", &PlayerManager::Catch);
}
