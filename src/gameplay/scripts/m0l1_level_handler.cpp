/*
 * Turns two objects toward the current player once, when the greeting task begins. Unset
 * references are reported at start, and later each missing one is skipped on its own.
 */
#include "gameplay/scripts/m0l1_level_handler.h"

#include "gameplay/gameplay_handler.h"
#include "gameplay/scripts/script_refs.h"

#include "engine/scene/registry.h"

namespace {

void turnToward(hb::SceneObject* who, const hb::SceneObject& target) {
    if (!who) return;
    hb::Vec3 at = target.transform.position();
    // Aiming at its own height keeps the turn level: a friend at y 0 with the player at y 1.5
    // looks at the player's x and z but at y 0.
    at.y = who->transform.position().y;
    who->transform.lookAt(at);
}

} // namespace

void M0L1_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"freind1", freind1.isValid()}, {"freind2", freind2.isValid()}});
}

void M0L1_LevelHandler::CheckPoint(int c) {
    if (c != kGreetTask) return;
    GameplayHandler* g = GameplayHandler::instance.get();
    const hb::SceneObject* player = g ? g->CurrentPlayer.get() : nullptr;
    if (!player) return;
    turnToward(freind1.get(), *player);
    turnToward(freind2.get(), *player);
}

HB_TYPE(M0L1_LevelHandler) {
    t.field("freind1", &M0L1_LevelHandler::freind1);
    t.field("freind2", &M0L1_LevelHandler::freind2);
}
