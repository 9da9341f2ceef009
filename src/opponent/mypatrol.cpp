/*
 * Walks an opponent around its waypoints, lets it chase the player and carries out the attack.
 * enterLevel hands over route, player and callbacks and has to run before start, which checks
 * them. Each update measures the distances, then handles chasing, then ends in patrolStep or
 * standStep. The sensors steer it from outside through CanChase, and fieldOfView calls Attack once
 * CanAttack is armed. Attack passes the catch on to the Catching dummy and hides this object,
 * which ends the patrol.
 */
#include "opponent/mypatrol.h"

#include "opponent/catching.h"
#include "player/movement_controller.h"

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <limits>

namespace {
// A distance to something that is not there: never close enough for anything.
constexpr float kFarAway = std::numeric_limits<float>::max();

float distanceTo(const hb::SceneObject& from, const hb::SceneObject* to) {
    return to ? glm::length(to->transform.position() - from.transform.position()) : kFarAway;
}
} // namespace

void mypatrol::warnOnce(bool& flag, const char* what) {
    if (flag) return;
    flag = true;
    hb::logWarning("Opponent '{}': {}", object().name, what);
}

void mypatrol::enterLevel(opponent::LevelLink link) {
    // The single values are copied out before link is moved into link_; after the move its
    // contents can no longer be relied on.
    _waypoints = link.waypoints;
    IsWalking = link.IsWalking;
    IsTalking = link.IsTalking;
    IsOnTreadmill = link.IsOnTreadmill;
    Player = link.player;
    link_ = std::move(link);
}

void mypatrol::awake() {
    // The first opponent to come alive keeps this place; later ones do not replace it.
    if (!instance) instance = this;
}

void mypatrol::start() {
    currentNode = 0;
    _navmeshagent = object().getComponent<hb::NavMeshAgent>();
    anim = object().getComponent<hb::Animator>();
    if (!_navmeshagent) warnOnce(warnedAgent_, "no NavMeshAgent: it cannot move");
    if (!anim) warnOnce(warnedAnim_, "no Animator: its poses stay as they are");
    if (!Player) warnOnce(warnedPlayer_, "no player was handed over: it has no one to chase");

    // One empty entry rejects the whole route, because patrolStep uses its waypoint without
    // checking it.
    routeOk_ = !_waypoints.empty();
    for (const auto& w : _waypoints)
        routeOk_ = routeOk_ && w;
    warnedWaypoint_.assign(_waypoints.size(), false);
    if (routeOk_) {
        target = _waypoints[0];
    } else {
        hb::logWarning("Opponent '{}': {} waypoints (an empty or destroyed one): it stands where it is",
                       object().name, _waypoints.size());
        IsWalking = false;
    }

    // A root object of its own, so hiding the opponent at the attack does not hide the dummy too.
    if (hb::SceneObject* dummy = DummyAi.get()) dummy->setParent(nullptr, true);
}

void mypatrol::update() {
    // This is the distance to the target left by the previous update; after a chase that is the
    // player, not a waypoint.
    Waypointdis = distanceTo(object(), target.get());
    Playerdis = distanceTo(object(), Player.get());
    if (!routeOk_) {
        // Nothing to walk: it stays put and lets the level play on without it.
        CanChase = false;
        standStep();
        return;
    }

    // A request lasts for one update. Without a new sighting, chasing goes on only inside the
    // distance band tested below.
    if (CanChase) {
        Chase();
        CanChase = false;
    }
    // Nearness arms the attack but does not start it. Nothing in update disarms it, so it stays
    // armed when the player steps back.
    if (Playerdis <= AttackDis && !CantAttack) CanAttack = true;
    // The inner edge of the band is the larger of kCloseDistance and MinChaseDis; both edges
    // themselves are outside it.
    if (Playerdis < MaxChaseDis && Playerdis > kCloseDistance && Playerdis > MinChaseDis) Chase();

    // Read after the chase on purpose: Chase sets IsWalking, so a standing opponent already takes
    // the patrol branch in this update.
    if (IsWalking)
        patrolStep();
    else
        standStep();
}

void mypatrol::patrolStep() {
    // Close to the player it keeps the destination it has; only a player out of reach sends it
    // back to its route.
    if (!(Playerdis > kCloseDistance && Playerdis > MaxChaseDis)) return;
    // Chase may have pointed target at the player. currentNode is untouched by a chase, so the
    // route resumes at the waypoint where it was broken off.
    target = _waypoints[size_t(currentNode)];
    headFor(target->transform.position(), currentNode);
    setBool("Attack", false);
    if (hb::NavMeshAgent* a = _navmeshagent.get()) a->speed = WalkSpeed;
    // The next waypoint is chosen after headFor has run, so the agent is sent there in the next
    // update.
    if (Waypointdis < kArriveDistance) gotoNextNode();
    setVelocity(kPatrolVelocity);
    setBool("Talking", false);
    setBool("Running", false);
}

void mypatrol::standStep() {
    setVelocity(0);
    // The two poses exclude each other, and IsOnTreadmill alone picks between them.
    setBool("Talking", !IsOnTreadmill);
    setBool("Running", IsOnTreadmill);
}

void mypatrol::headFor(const hb::Vec3& p, int waypoint) {
    hb::NavMeshAgent* a = _navmeshagent.get();
    // An agent off the mesh has said so itself; it waits where it is.
    if (!a || !a->isOnNavMesh()) return;
    // The comparison is exact: a waypoint is asked for once while the path lasts, a moving player
    // again at each new position.
    if (a->hasPath() && p == lastAsked_) return; // already on its way there
    lastAsked_ = p;
    // A waypoint of -1 marks a chase, whose failures are not reported.
    if (a->setDestination(p) || waypoint < 0) return;
    // A failed request is repeated while the agent has no path, so the flag limits the warning to
    // one per waypoint.
    if (size_t(waypoint) < warnedWaypoint_.size() && !warnedWaypoint_[size_t(waypoint)]) {
        warnedWaypoint_[size_t(waypoint)] = true;
        hb::logWarning("Opponent '{}': waypoint {} ('{}') is off the navmesh; it waits where it is",
                       object().name, waypoint, _waypoints[size_t(waypoint)]->name);
    }
}

void mypatrol::Chase() {
    hb::SceneObject* p = Player.get();
    if (!p) return;
    target = p;
    headFor(p->transform.position(), -1);
    if (hb::NavMeshAgent* a = _navmeshagent.get()) a->speed = ChaseSpeed;
    setVelocity(kChaseVelocity);
    setBool("Talking", false);
    setBool("Running", false);
    IsWalking = true; // a standing opponent walks from its first chase on
}

void mypatrol::gotoNextNode() {
    if (!chk || _waypoints.empty()) return;
    // The index wraps: with three waypoints it runs 0, 1, 2, 0, and a single waypoint leads back
    // to itself. While chk is false the opponent keeps its current waypoint.
    currentNode = (currentNode + 1) % int(_waypoints.size());
    target = _waypoints[size_t(currentNode)];
}

void mypatrol::face(const hb::Vec3& p) {
    transform().lookAt(p, {0, 1, 0}); // a point on the opponent itself leaves it as it is
}

void mypatrol::Attack() {
    if (attacked_) return;
    // Set before the callbacks run, so a further call during or after the attack returns above and
    // the level is told once.
    attacked_ = true;
    if (hb::NavMeshAgent* a = _navmeshagent.get()) a->speed = 0;
    setBool("Attack", true);
    if (hb::SceneObject* t = target.get()) face(t->transform.position());
    if (link_.attackStarted)
        link_.attackStarted();
    else
        hb::logWarning("Opponent '{}': no level to tell of the attack", object().name);

    hb::SceneObject* dummy = DummyAi.get();
    Catching* catcher = dummy ? dummy->getComponent<Catching>() : nullptr;
    if (catcher) {
        // ParentAi and prepare have to come before setActive, because Catching::start reads the
        // place to take and the player when the dummy is first shown. A ParentAi set in content is
        // kept.
        if (!catcher->ParentAi) catcher->ParentAi = &object();
        catcher->prepare(Player, link_.playerCaught);
        dummy->setActive(true);
    } else {
        // Without a dummy to play it the catch happens at once, so the level still ends.
        warnOnce(warnedDummy_, "no DummyAi with a Catching: the player is caught at once");
        if (link_.playerCaught) link_.playerCaught();
    }
    object().setActive(false);
}

void mypatrol::LookAtPlayer() {
    if (hb::SceneObject* p = Player.get()) face(p->transform.position());
}

void mypatrol::AttackOnPlayer() {
    // This uses the distance from the latest update, not a fresh measurement.
    if (Playerdis > AttackDis) return;
    if (auto* move = Player ? Player->getComponent<MovementController>() : nullptr) move->RecieveDamage();
    // Set even if no MovementController was found. From here on update no longer arms CanAttack,
    // though an attack already armed stays so.
    CantAttack = true;
}

void mypatrol::OnReceiveDamage() {
    hb::engine().destroy(&object());
}

void mypatrol::onTriggerEnter(hb::Collider& other) {
    if (other.tag() != "Player") return;
    // This fires on every entry of the player. From entry number kDeadAfterEntries on, "dead"
    // follows it in the same call.
    if (hb::Animator* a = anim.get()) a->setTrigger("getAttack");
    // Whether a beaten opponent should end the level is open; for now it only falls.
    if (++DamageCounter >= kDeadAfterEntries)
        if (hb::Animator* a = anim.get()) a->setTrigger("dead");
}

void mypatrol::setVelocity(float v) {
    // The Animator is optional; checking for it here and in setBool spares the step methods a test
    // of their own.
    if (hb::Animator* a = anim.get()) a->setFloat("Velocity", v);
}

void mypatrol::setBool(const char* name, bool v) {
    if (hb::Animator* a = anim.get()) a->setBool(name, v);
}

// Other code and content can reach fields and methods by these quoted names, so a renamed member
// should keep its string.
HB_TYPE(mypatrol) {
    using P = mypatrol;
    t.field("DummyAi", &P::DummyAi);
    t.field("_waypoints", &P::_waypoints);
    t.field("WalkSpeed", &P::WalkSpeed);
    t.field("ChaseSpeed", &P::ChaseSpeed);
    t.field("MaxChaseDis", &P::MaxChaseDis);
    t.field("MinChaseDis", &P::MinChaseDis);
    t.field("AttackDis", &P::AttackDis);
    t.field("_navmeshagent", &P::_navmeshagent);
    t.field("anim", &P::anim);
    t.field("currentNode", &P::currentNode);
    t.field("target", &P::target);
    t.field("chk", &P::chk);
    t.field("CanAttack", &P::CanAttack);
    t.field("CantAttack", &P::CantAttack);
    t.field("CanChase", &P::CanChase);
    t.field("Waypointdis", &P::Waypointdis);
    t.field("Playerdis", &P::Playerdis);
    t.field("DamageCounter", &P::DamageCounter);
    t.field("IsWalking", &P::IsWalking);
    t.field("IsTalking", &P::IsTalking);
    t.field("IsOnTreadmill", &P::IsOnTreadmill);
    t.method("Attack", &P::Attack);
    t.method("Chase", &P::Chase);
    t.method("gotoNextNode", &P::gotoNextNode);
    t.method("LookAtPlayer", &P::LookAtPlayer);
    t.method("AttackOnPlayer", &P::AttackOnPlayer);
    t.method("OnReceiveDamage", &P::OnReceiveDamage);
}
