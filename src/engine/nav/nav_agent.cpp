/*
 * Steers one character through a DetourCrowd agent kept by NavSystem; slot_.index ties the two
 * together and is negative while the agent is off the mesh. setDestination snaps the target,
 * searches the whole path and writes it straight into the crowd agent. The getters read that crowd
 * agent live and fall back to neutral values when there is no engine, crowd or slot. warp leaves
 * the crowd, moves the transform, joins again and then asks for the old destination anew.
 */
#include "engine/nav/nav_agent.h"

#include "engine/log/log.h"
#include "engine/nav/nav_internal.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <DetourCommon.h>

#include <cmath>

namespace hb {

namespace {
NavSystem* navOrNull() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findModule<NavSystem>() : nullptr;
}
} // namespace

void NavMeshAgent::onEnable() {
    navigation().addAgent(*this);
}

void NavMeshAgent::onDisable() {
    if (NavSystem* n = navOrNull()) n->removeAgent(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    NavSystem* n = navOrNull();
    if (!n || slot_.index < 0 || !n->impl().crowd) return false;
    const dtCrowdAgent* ag = n->impl().crowd->getAgent(slot_.index);
    // An agent can stay active while the crowd has lost its polygon, which is what the invalid
    // state marks.
    return ag && ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    NavSystem* nav = navOrNull();
    if (!nav) nav = &navigation();
    if (!nav->hasMesh() || slot_.index < 0) return false;
    NavSystem::Impl& n = nav->impl();
    Vec3 goal(0);
    const dtPolyRef goalRef = n.nearest(target, nav->targetExtents, goal);
    if (!goalRef) return false;
    dtCrowdAgent* ag = n.crowd->getEditableAgent(slot_.index);
    if (!ag || !ag->active) return false;
    destination_ = goal;
    slot_.hasTarget = true;
    // Worked out before the flags are cleared below: only an agent still on its way along a valid
    // path may take the cheap updates, while an arrived one, or one marked replan, gets a full
    // search.
    const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID && !slot_.arrived && !slot_.replan;
    slot_.arrived = false;
    slot_.replan = false;
    const float gp[3] = {goal.x, goal.y, goal.z};
    if (following) {
        const float moved = dtVdist(gp, ag->targetPos);
        if (moved < 1e-3f) return true; // asked again for the same spot, as callers do every frame
        // A target that creeps (a walking player) drags the end of the corridor along.
        if (moved < 0.5f && ag->corridor.moveTargetPosition(gp, n.query.get(), &n.filter)) {
            // The corridor may have held the end back at a mesh edge, so the target is read from
            // it and not from gp.
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            ag->targetRef = ag->corridor.getLastPoly();
            return true;
        }
    }
    // The whole path now, not the crowd's few-nodes-per-frame search: a partial first guess sends
    // agents into dead ends when the target is behind a wall.
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    if (!startRef) return false;
    dtPolyRef polys[NavSystem::Impl::kMaxPathPolys];
    int npolys = 0;
    ++n.stats.pathQueries;
    if (dtStatusFailed(n.query->findPath(startRef, goalRef, ag->npos, gp, &n.filter, polys, &npolys,
                                         NavSystem::Impl::kMaxPathPolys)) ||
        npolys == 0)
        return false;
    float end[3];
    dtVcopy(end, gp);
    // findPath still succeeds when it cannot reach the goal, and returns the way to the closest
    // polygon it found. With a path ending in polygon 7 and a goal in 9, the path is partial, and
    // the end becomes the point of 7 nearest the goal.
    const bool partial = polys[npolys - 1] != goalRef;
    if (partial) n.query->closestPointOnPoly(polys[npolys - 1], gp, end, nullptr);
    ag->corridor.setCorridor(end, polys, npolys);
    // From here the agent is set up as if the crowd had finished a search of its own: cached walls
    // are dropped, no queued request remains, and the valid state marks the corridor as ready to
    // follow.
    ag->boundary.reset();
    ag->partial = partial;
    slot_.partial = partial;
    ag->targetRef = polys[npolys - 1];
    dtVcopy(ag->targetPos, end);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    return true;
}

void NavMeshAgent::resetPath() {
    slot_.hasTarget = false;
    slot_.arrived = false;
    NavSystem* n = navOrNull();
    if (n && n->impl().crowd && slot_.index >= 0) n->impl().crowd->resetMoveTarget(slot_.index);
}

bool NavMeshAgent::warp(const Vec3& pos) {
    NavSystem* nav = navOrNull();
    if (!nav) nav = &navigation();
    if (!nav->hasMesh()) return false;
    NavSystem::Impl& n = nav->impl();
    Vec3 snapped(0);
    if (!n.nearest(pos, nav->placementExtents, snapped)) {
        logWarning("NavMeshAgent '{}': warp to ({:.2f}, {:.2f}, {:.2f}) is off the navmesh", object().path(),
                   pos.x, pos.y, pos.z);
        return false;
    }
    // DetourCrowd agents cannot jump: leave the crowd and join again at the new place.
    n.unplace(*this);
    // Moved before place(), since an agent joins the crowd at its transform's position. With the
    // mesh at height 2 and a baseOffset of 0.5, the transform goes to 2.5.
    transform().setPosition(snapped + Vec3(0, baseOffset, 0));
    n.place(*this);
    if (slot_.index < 0) return false;
    if (slot_.hasTarget && !slot_.arrived) {
        // Cleared first, so no target stays marked if setDestination gives up before it has
        // snapped one.
        slot_.hasTarget = false;
        setDestination(destination_);
    }
    return true;
}

bool NavMeshAgent::hasPath() const {
    NavSystem* n = navOrNull();
    if (!n || slot_.index < 0 || !n->impl().crowd || !slot_.hasTarget || slot_.arrived) return false;
    const dtCrowdAgent* ag = n->impl().crowd->getAgent(slot_.index);
    return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavMeshAgent::remainingDistance() const {
    NavSystem* nav = navOrNull();
    if (!nav || slot_.index < 0 || !nav->impl().crowd || !slot_.hasTarget) return 0;
    NavSystem::Impl& n = nav->impl();
    dtCrowdAgent* ag = n.crowd->getEditableAgent(slot_.index);
    if (!ag) return 0;
    const Vec3 here = fromDt(ag->npos);
    if (slot_.arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::length(destination_ - here);
    float cv[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char cf[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef cp[DT_CROWDAGENT_MAX_CORNERS];
    const int nc = ag->corridor.findCorners(cv, cf, cp, DT_CROWDAGENT_MAX_CORNERS, n.query.get(), &n.filter);
    float d = 0;
    Vec3 prev = here;
    // Sums the legs from corner to corner: with one corner 3 m away and the next 4 m beyond it, d
    // is 7. If the second is not the path's end and the target lies 5 m further, the result is 12.
    for (int i = 0; i < nc; ++i) {
        const Vec3 c = fromDt(cv + i * 3);
        d += glm::length(c - prev);
        prev = c;
    }
    // Beyond the corners the crowd keeps, the rest is at least the straight line to the end.
    if (nc == 0 || !(cf[nc - 1] & DT_STRAIGHTPATH_END)) d += glm::length(fromDt(ag->targetPos) - prev);
    return d;
}

Vec3 NavMeshAgent::velocity() const {
    NavSystem* n = navOrNull();
    if (!n || slot_.index < 0 || !n->impl().crowd) return Vec3(0);
    const dtCrowdAgent* ag = n->impl().crowd->getAgent(slot_.index);
    return ag ? fromDt(ag->vel) : Vec3(0);
}

Vec3 NavMeshAgent::nextPosition() const {
    NavSystem* n = navOrNull();
    if (!n || slot_.index < 0 || !n->impl().crowd) return transform().position();
    const dtCrowdAgent* ag = n->impl().crowd->getAgent(slot_.index);
    return ag ? fromDt(ag->npos) : transform().position();
}

void NavMeshAgent::setStopped(bool on) {
    stopped_ = on; // the crowd sees a top speed of 0 from the next frame
}

// The strings are the keys content uses, so renaming one orphans values already written; slot_ and
// destination_ are run-time state and stay out.
HB_TYPE(NavMeshAgent) {
    t.field("speed", &NavMeshAgent::speed);
    t.field("acceleration", &NavMeshAgent::acceleration);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.field("radius", &NavMeshAgent::radius);
    t.field("height", &NavMeshAgent::height);
    t.field("baseOffset", &NavMeshAgent::baseOffset);
    t.field("updatePosition", &NavMeshAgent::updatePosition);
    t.field("updateRotation", &NavMeshAgent::updateRotation);
    t.field("avoidance", &NavMeshAgent::avoidance);
    t.field("isStopped", &NavMeshAgent::stopped_);
    t.method("resetPath", &NavMeshAgent::resetPath);
    t.method("setStopped", &NavMeshAgent::setStopped);
}

} // namespace hb
