/*
 * Searches for targets on a timed routine and, separately, draws the cone of sight as a mesh.
 * FindTargetWithDelay repeats findVisibleTarget, which passes a seen player to seePlayer and from
 * there to the patrol. lateUpdate decides whether the cone is out of date and lets DrawFieldOfView
 * rebuild it from one viewCast per ray. The two halves meet in coneBuilt_ and searchesSinceCone_:
 * the search counts and marks the cone stale, the next lateUpdate recasts it.
 */
#include "opponent/field_of_view.h"

#include "opponent/mypatrol.h"
#include "opponent/vision_math.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"

#include <cmath>

namespace {
constexpr int kFirstOverlapCapacity = 16; // targets one search expects at most; grows if not
// The cone is built in the opponent's own space, so it rides along as it walks and turns; only
// where walls cut it goes stale. It is recast after this much movement, and once a second.
constexpr float kConeMoveEpsilon = 0.2f;   // metres
constexpr float kConeTurnEpsilon = 4.0f;   // degrees
constexpr int kSearchesPerConeRefresh = 5; // searches (0.2 s each) between recasts of a still cone
constexpr float kSmallestStepCount = 0.5f; // viewAngle × meshResolution below this: no cone
} // namespace

void fieldOfView::awake() {
    instance = this;
}

void fieldOfView::start() {
    viewMesh = std::make_shared<hb::Mesh>();
    if (hb::MeshRenderer* r = viewMeshFilter.get()) r->setMesh(viewMesh);
    // The buffer must have a size before the first search: findVisibleTarget grows it by doubling,
    // and doubling 0 would loop forever.
    found_.assign(kFirstOverlapCapacity, nullptr);
    // The routine waits before its first search, so _mypatrol, looked up just below, is set by
    // then.
    startRoutine(FindTargetWithDelay(kSearchDelay));
    _mypatrol = object().getComponent<mypatrol>();
    if (!_mypatrol && !warnedPatrol_) {
        warnedPatrol_ = true;
        hb::logWarning("fieldOfView on '{}': no mypatrol beside it; what it sees changes nothing",
                       object().name);
    }
}

hb::Routine fieldOfView::FindTargetWithDelay(float Delay) {
    for (;;) {
        co_await hb::waitSeconds(Delay);
        findVisibleTarget();
    }
}

void fieldOfView::findVisibleTarget() {
    visibleTargets.clear();
    const hb::Vec3 eye = transform().position();
    const hb::Vec3 ahead = transform().forward();
    hb::PhysicsWorld& world = hb::physics();
    int n = 0;
    for (;;) {
        n = world.overlapSphere(eye, viewRadius, found_.data(), int(found_.size()), targetmask.bits);
        // A result that fills the buffer cannot be told from one that was cut off, so the search
        // is repeated with 32, then 64 entries and so on. The larger buffer is kept for later
        // searches.
        if (n < int(found_.size())) break;
        found_.assign(found_.size() * 2, nullptr); // a full buffer may have left some out
    }
    for (int i = 0; i < n; ++i) {
        hb::SceneObject& o = found_[size_t(i)]->object();
        const hb::Vec3 to = o.transform.position() - eye;
        const float distance = glm::length(to);
        // A target exactly at the eye has no direction; the zero vector avoids a division by zero.
        const hb::Vec3 dir = distance > 0 ? to / distance : hb::Vec3(0);
        if (!opponent::angleBelow(opponent::angleBetween(ahead, dir), viewAngle * 0.5f)) continue;
        // The ray ends at the target's position, so an obstacle behind the target does not hide
        // it.
        if (world.raycast(eye, dir, distance, nullptr, obstaclemask.bits)) continue;
        visibleTargets.push_back(&o);
        // This can end in mypatrol::Attack, which hides this opponent while the loop is still
        // running. A player with two colliders gets here twice in one search; the second Attack
        // returns at once.
        if (o.compareTag("Player")) seePlayer();
    }
    std::fill(found_.begin(), found_.begin() + n, nullptr); // colliders are only good for this frame
    // Doors and props move too: a standing opponent's cone is recast every few searches.
    if (++searchesSinceCone_ >= kSearchesPerConeRefresh) coneBuilt_ = false;
}

void fieldOfView::seePlayer() {
    mypatrol* p = _mypatrol.get();
    if (!p) return;
    p->CanChase = true;
    hb::logDebug("////////////// PLAYER DETECTED //////////////");
    // mypatrol::update arms CanAttack when the player comes within AttackDis, so the attack takes
    // both nearness and sight.
    if (p->CanAttack) p->Attack();
}

void fieldOfView::lateUpdate() {
    if (!viewMesh || !viewMeshFilter) return;
    const hb::Vec3 pos = transform().position();
    const float yaw = transform().eulerAngles().y;
    // Both differences are taken from the last cast, not the last frame, so slow movement adds up
    // until it forces a recast. deltaAngle handles the wrap at 360: from 359 to 1 degree is a turn
    // of 2, still below the limit of 4.
    if (coneBuilt_ && glm::length(pos - conePosition_) < kConeMoveEpsilon &&
        std::abs(hb::deltaAngle(yaw, coneYaw_)) < kConeTurnEpsilon)
        return;
    conePosition_ = pos;
    coneYaw_ = yaw;
    coneBuilt_ = true;
    // Counting restarts at each recast, whatever caused it, so the timed one comes five searches
    // after the latest.
    searchesSinceCone_ = 0;
    DrawFieldOfView();
}

void fieldOfView::DrawFieldOfView() {
    // The test is written as the negation of valid settings so that a NaN, which fails every
    // comparison, also ends up here.
    if (!(viewAngle > 0 && meshResolution > 0 && viewAngle * meshResolution >= kSmallestStepCount)) {
        if (!warnedCone_) {
            warnedCone_ = true;
            hb::logWarning("fieldOfView on '{}': viewAngle {} × meshResolution {} gives no cone to draw",
                           object().name, viewAngle, meshResolution);
        }
        return;
    }
    stepCount = int(std::nearbyint(viewAngle * meshResolution)); // halves round to even
    // Dividing by the rounded count keeps the fan exactly viewAngle wide: 45 degrees at 0.5 rays
    // per degree is 22.5, which becomes 22 steps of about 2.05 degrees.
    stepAngleSize = viewAngle / float(stepCount);
    viewPoints.clear();
    const float yaw = transform().eulerAngles().y;
    // One more ray than steps, so both edges are cast: yaw 10 and viewAngle 90 run from -35 to 55
    // degrees.
    for (int i = 0; i <= stepCount; ++i)
        viewPoints.push_back(viewCast(yaw - viewAngle * 0.5f + stepAngleSize * float(i)).point);

    const size_t rays = viewPoints.size();
    vertxCount = int(rays) + 1;
    vertices.resize(rays + 1);
    // Each pair of neighbouring rays forms a triangle with the origin: 28 rays give 29 vertices
    // and 81 indices.
    triangles.resize(3 * (rays - 1));
    vertices[0] = hb::Vec3(0);
    const hb::Mat4 toLocal = transform().worldToLocal(); // once, not per ray
    for (size_t i = 0; i < rays; ++i) {
        vertices[i + 1] = hb::Vec3(toLocal * hb::Vec4(viewPoints[i], 1));
        if (i + 1 < rays) {
            triangles[3 * i] = 0;
            triangles[3 * i + 1] = int(i) + 1;
            triangles[3 * i + 2] = int(i) + 2;
        }
    }

    hb::Mesh& m = *viewMesh;
    m.vertices.assign(vertices.begin(), vertices.end());
    m.triangles.assign(triangles.begin(), triangles.end());
    m.uv.clear();
    m.recalculateNormals();
    m.markChanged();
}

fieldOfView::viewCastInfo fieldOfView::viewCast(float globalAngle) const {
    const hb::Vec3 eye = transform().position();
    const hb::Vec3 dir = opponent::directionFromYaw(globalAngle);
    hb::RaycastHit hit;
    if (hb::physics().raycast(eye, dir, viewRadius, &hit, obstaclemask.bits))
        return {true, hit.point, hit.distance, globalAngle};
    // A miss still yields a point, at full radius, so the fan has no gaps where nothing is in the
    // way.
    return {false, eye + dir * viewRadius, viewRadius, globalAngle};
}

hb::Vec3 fieldOfView::dirFromAngle(float angleInDegrees, bool angleisGlobel) const {
    // A relative angle is counted from the opponent's yaw: 45 at yaw 90 becomes world yaw 135.
    if (!angleisGlobel) angleInDegrees += transform().eulerAngles().y;
    return opponent::directionFromYaw(angleInDegrees);
}

void fieldOfView::MoveTowardsPlayer() {
    if (auto* a = object().getComponent<hb::Animator>()) a->setTrigger("walk");
}

HB_TYPE(fieldOfView) {
    using F = fieldOfView;
    t.field("viewRadius", &F::viewRadius);
    t.field("viewAngle", &F::viewAngle);
    t.field("targetmask", &F::targetmask);
    t.field("obstaclemask", &F::obstaclemask);
    t.field("visibleTargets", &F::visibleTargets);
    t.field("meshResolution", &F::meshResolution);
    t.field("viewMeshFilter", &F::viewMeshFilter);
    t.field("_mypatrol", &F::_mypatrol);
    t.field("stepCount", &F::stepCount);
    t.field("stepAngleSize", &F::stepAngleSize);
    t.field("vertxCount", &F::vertxCount);
    t.method("findVisibleTarget", &F::findVisibleTarget);
    t.method("DrawFieldOfView", &F::DrawFieldOfView);
    t.method("MoveTowardsPlayer", &F::MoveTowardsPlayer);
}
