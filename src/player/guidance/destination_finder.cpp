/*
 * Shows and hides the current task's target marker, and creates guides that lead the character to
 * it. The manager and its guides are tied only by the static instance: a guide copies
 * currentTarget from it in start(), then runs on its own. Each frame the guide sends its agent to
 * the target again, and once it has arrived or lost its target a timer leads to its removal.
 */
#include "player/guidance/destination_finder.h"

#include "player/interaction/level_link.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

void DestinationFinderManager::awake() {
    // A second manager leaves the slot to the first, and guides read their target from the one
    // held here, whichever manager created them.
    if (!instance) instance = this;
}

void DestinationFinderManager::update() {
    const bool offStage = player::level::cutScenePlaying() || player::level::outcomeDecided();
    hb::SceneObject* target = currentTarget.get();
    // Restoring comes before hiding. If the target changes from A to B during a cut-scene, A is
    // shown again here and B is hidden below in the same frame.
    if (hb::SceneObject* h = hidden_.get(); h && (!offStage || h != target)) {
        h->setActive(true);
        hidden_ = nullptr;
    }
    // A target hidden by its own content stays hidden and is not ours to show again.
    if (offStage && target && !hidden_ && target->activeSelf()) {
        target->setActive(false);
        hidden_ = target;
    }
}

hb::SceneObject* DestinationFinderManager::spawnGuide() {
    hb::SceneObject* templ = destinationFinderPrefab.get();
    hb::SceneObject* who = player.get();
    if (!templ || !who) {
        hb::logWarning("DestinationFinderManager: no {} to guide with",
                       templ ? "character" : "guide template");
        return nullptr;
    }
    hb::SceneObject* guide = hb::engine().instantiate(*templ);
    // The offset follows the character's facing: unrotated at (2, 0, 3), it puts the guide at (2,
    // 0, 4).
    const hb::Vec3 forward = who->transform.rotation() * hb::Vec3(0, 0, 1);
    guide->transform.setPosition(who->transform.position() + forward * kAhead);
    guide->setActive(true);
    return guide;
}

HB_TYPE(DestinationFinderManager) {
    t.field("destinationFinderPrefab", &DestinationFinderManager::destinationFinderPrefab);
    t.field("player", &DestinationFinderManager::player);
    t.field("currentTarget", &DestinationFinderManager::currentTarget);
    t.method("DestinationFinder", &DestinationFinderManager::DestinationFinder);
}

void DestinationFinder::start() {
    agent = object().getComponent<hb::NavMeshAgent>();
    if (DestinationFinderManager* m = DestinationFinderManager::instance.get()) target = m->currentTarget;
    if (!agent || !target) {
        hb::logWarning("DestinationFinder '{}': {}; the guide vanishes", object().path(),
                       agent ? "no current target to guide to" : "no navigation agent");
        // Makes update() return at once if it still runs after the destroy request.
        gone_ = true;
        hb::engine().destroy(&object());
    }
}

void DestinationFinder::update() {
    if (gone_) return;
    hb::NavMeshAgent* a = agent.get();
    hb::SceneObject* t = target.get();
    if (!a || !a->isOnNavMesh()) {
        gone_ = true;
        hb::engine().destroy(&object());
        return;
    }
    if (!t) {
        canDestroy = true; // its target went with its task content: nowhere left to lead
    } else {
        const hb::Vec3 goal = t->transform.position();
        a->setDestination(goal);
        hb::Vec3 d = goal - transform().position();
        // With a marker 2.5 m up and 0.6 m away, the full distance of about 2.6 would never count
        // as arrived; the flat 0.6 does.
        d.y = 0; // the guide walks at floor height; a target's marker may stand above it
        if (glm::length(d) < kArrived) {
            canDestroy = true;
            // Replaces the goal set a few lines above, so the agent stops here. canDestroy is
            // never reset: if the target moves off, the guide follows it again while the countdown
            // goes on.
            a->setDestination(transform().position());
        }
    }
    if (canDestroy) {
        counter += hb::Time::deltaTime();
        if (counter > kLinger) {
            gone_ = true;
            hb::engine().destroy(&object());
        }
    }
}

HB_TYPE(DestinationFinder) {
    t.readOnly("canDestroy", &DestinationFinder::arrived);
}
