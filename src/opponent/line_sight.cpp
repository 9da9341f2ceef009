/*
 * Answers whether the player is in sight, driven by trigger callbacks instead of a per-frame
 * update. awake looks up the player and the sphere, onTriggerStay has updateSight combine InFOV
 * and clearLineOfSight into canseeTarget, and onTriggerExit withdraws the answer. Without a target
 * or an eyepoint both tests return false.
 */
#include "opponent/line_sight.h"

#include "opponent/vision_math.h"

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>

void lineSight::awake() {
    thistransform = &object();
    thisCollidre = object().getComponent<hb::SphereCollider>();
    lastknowsighting = transform().position();
    target = hb::engine().findWithTag("Player");
    // The message names just the first missing piece, in the order player, eyepoint, collider.
    if (!target || !eyepoint || !thisCollidre) {
        hb::logWarning("lineSight on '{}': {} missing; it sees nothing", object().name,
                       !target     ? "a \"Player\" in the scene is"
                       : !eyepoint ? "eyepoint is"
                                   : "its SphereCollider is");
    }
}

float lineSight::sightRange() const {
    const hb::SphereCollider* s = thisCollidre.get();
    if (!s) return 0;
    const hb::Vec3 scale = glm::abs(transform().lossyScale());
    // The largest axis decides, by size and not sign: radius 2 under scale (1, 3, -1) gives a
    // range of 6.
    return s->radius * std::max({scale.x, scale.y, scale.z});
}

bool lineSight::InFOV() const {
    const hb::SceneObject* eye = eyepoint.get();
    const hb::SceneObject* t = target.get();
    if (!eye || !t) return false;
    const hb::Vec3 to = t->transform.position() - eye->transform.position();
    return opponent::angleWithin(opponent::angleBetween(eye->transform.forward(), to), fieldofview);
}

bool lineSight::clearLineOfSight() const {
    const hb::SceneObject* eye = eyepoint.get();
    const hb::SceneObject* t = target.get();
    if (!eye || !t) return false;
    const hb::Vec3 from = eye->transform.position();
    const hb::Vec3 to = t->transform.position() - from;
    // A zero vector cannot be normalized, so a player exactly at the eye counts as not clear.
    if (glm::length(to) <= 0) return false;
    hb::RaycastHit hit;
    // The ray has to strike the player itself; hitting nothing within range means no clear sight,
    // not an open view.
    if (!hb::physics().raycast(from, glm::normalize(to), sightRange(), &hit)) return false;
    const hb::SceneObject* struck = hit.object();
    return struck && struck->compareTag("Player");
}

void lineSight::updateSight() {
    switch (sensitive) {
    case strict:
        canseeTarget = InFOV() && clearLineOfSight();
        break;
    case loose:
        canseeTarget = InFOV() || clearLineOfSight();
        break;
    default:
        break; // an unknown setting leaves the answer as it was
    }
}

void lineSight::onTriggerStay(hb::Collider&) {
    updateSight();
    // While the player is unseen the last position stays; until a first sighting it is the
    // sensor's own position from awake.
    if (canseeTarget)
        if (hb::SceneObject* t = target.get()) lastknowsighting = t->transform.position();
}

void lineSight::onTriggerExit(hb::Collider& other) {
    // Other colliders leaving change nothing. If one is still inside, the next onTriggerStay works
    // the answer out anew.
    if (other.tag() == "Player") canseeTarget = false;
}

HB_TYPE(lineSight) {
    using L = lineSight;
    t.field("sensitive", &L::sensitive);
    t.field("canseeTarget", &L::canseeTarget);
    t.field("fieldofview", &L::fieldofview);
    t.field("target", &L::target);
    t.field("eyepoint", &L::eyepoint);
    t.field("thistransform", &L::thistransform);
    t.field("thisCollidre", &L::thisCollidre);
    t.field("lastknowsighting", &L::lastknowsighting);
}
