#include "engine/physics/character_controller.h"

#include "engine/log/log.h"
#include "engine/physics/box_sweep.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>

namespace hb {

using detail::ColliderRec;
using detail::UprightCapsule;

namespace {

// What the capsule may bump into: solid colliders that are not part of the character itself.
bool blocks(const btCollisionObject* o, const ColliderRec* self) {
    const ColliderRec* r = recOf(o);
    return r && r != self && r->collider && !r->collider->isTrigger && !(r->mover && r->mover == self);
}

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, const ColliderRec* self)
        : ClosestConvexResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return blocks(static_cast<btCollisionObject*>(p->m_clientObject), self);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop us.
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= -1e-6f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const ColliderRec* self;
};

struct Probe : btCollisionWorld::ClosestRayResultCallback {
    Probe(const btVector3& from, const btVector3& to, const ColliderRec* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return blocks(static_cast<btCollisionObject*>(p->m_clientObject), self);
    }
    const ColliderRec* self;
};

struct Penetration : btCollisionWorld::ContactResultCallback {
    Penetration(const btCollisionObject* me, const ColliderRec* self) : me(me), self(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return blocks(static_cast<btCollisionObject*>(p->m_clientObject), self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d < -depth) {
            depth = -d;
            // The normal on B points towards A; push the capsule out along it.
            normal = fromBt(cp.m_normalWorldOnB);
            if (a->getCollisionObject() != me) normal = -normal;
        }
        return 0;
    }
    const btCollisionObject* me;
    const ColliderRec* self;
    float depth = 0;
    Vec3 normal{0};
};

struct Hit {
    Collider* collider = nullptr;
    Vec3 point{0}, normal{0}, dir{0};
    float length = 0;
};

struct SweepHit {
    bool hit = false;
    float distance = 0;
    Vec3 point{0}, normal{0};
    Collider* collider = nullptr;
};

// One move of the capsule: its centre walked through the world in three passes (up by the step
// lift, along with collide-and-slide, down to land), and what it touched on the way.
class CapsuleMove {
public:
    CapsuleMove(PhysicsWorld::Impl& w, ColliderRec* self, btConvexShape* shape, float skin, float cosLimit)
        : w(w), self(self), shape(shape), skin(skin), cosLimit(cosLimit) {
        probe.setCollisionShape(shape);
        probe.setUserPointer(self);
        capsule = detail::uprightCapsule(shape);
    }

    // Out of anything that moved into us since the last move (a box pushed against the character).
    void leaveOverlaps() {
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(poseOf(c, Quat(1, 0, 0, 0), Vec3(0)));
            Penetration pen(&probe, self);
            w.world.contactTest(&probe, pen);
            if (pen.depth <= 1e-4f || glm::length(pen.normal) < 0.5f) break;
            c += pen.normal * (pen.depth + 1e-3f);
        }
    }

    // The broadphase leaves within REACH of the centre (any sweep of the passes stays inside),
    // gathered once: each sweep then tests these instead of walking the whole tree again.
    void gatherCandidates(float reach) {
        btTransform origin;
        origin.setIdentity();
        shape->calculateTemporalAabb(origin, btVector3(0, 0, 0), btVector3(0, 0, 0), 1, shapeMin, shapeMax);
        const btVector3 r(reach, reach, reach);
        const btDbvtVolume box = btDbvtVolume::FromMM(toBt(c) - r + shapeMin, toBt(c) + r + shapeMax);
        ncand = 0;
        // Depth first, second child first, as Bullet walks the tree for a sweep: of two equally
        // near hits the sweep keeps the first, so the order must be Bullet's.
        for (const btDbvt& set : w.broadphase.m_sets) {
            if (!set.m_root) continue;
            const btDbvtNode* stack[64];
            int depth = 0;
            stack[depth++] = set.m_root;
            while (depth > 0) {
                const btDbvtNode* n = stack[--depth];
                if (!Intersect(n->volume, box)) continue;
                if (n->isleaf()) {
                    if (ncand == kMaxCandidates) {
                        ncand = -1; // a crowd of things: Bullet's own walk
                        return;
                    }
                    cand[ncand++] = n;
                } else if (depth + 2 <= int(std::size(stack))) {
                    stack[depth++] = n->childs[0];
                    stack[depth++] = n->childs[1];
                } else {
                    ncand = -1;
                    return;
                }
            }
        }
    }

    // One try of the three passes from START with the given step LIFT; the result replaces
    // that of any earlier try.
    void passes(const Vec3& start, float lift, const Vec3& horizontal, float vertical) {
        c = start;
        flags = CollidedNone;
        nhits = 0;
        grounded = false;
        landedSteep = false;
        liftUp(lift, vertical);
        if (glm::length(horizontal) > 1e-6f) slide(horizontal, true);
        landDown(vertical);
    }

    Vec3 c{0};         // the capsule's centre
    float stepTop = 0; // contacts above this height are walls (see move())
    uint32_t flags = CollidedNone;
    bool grounded = false;
    bool landedSteep = false; // landed on something too steep to stand on
    float liftDone = 0;       // how much of the step lift the up pass managed
    Hit hits[12];
    int nhits = 0;

private:
    SweepHit sweep(const Vec3& from, const Vec3& dir, float len) const {
        SweepHit out;
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(toBt(from));
        b.setOrigin(toBt(from + dir * len));
        Sweep cb(a.getOrigin(), b.getOrigin(), self);
        if (ncand >= 0)
            sweepCandidates(a, b, cb);
        else
            w.world.convexSweepTest(shape, a, b, cb, 0);
        if (cb.hasHit()) {
            out.hit = true;
            out.distance = cb.m_closestHitFraction * len;
            out.point = fromBt(cb.m_hitPointWorld);
            const Vec3 n = fromBt(cb.m_hitNormalWorld);
            const float nl = glm::length(n);
            out.normal = nl > 0 ? n / nl : -dir;
            const ColliderRec* r = recOf(cb.m_hitCollisionObject);
            out.collider = r ? r->collider : nullptr;
        }
        return out;
    }

    // Bullet's sweep over the gathered leaves: the same ray-against-box test per leaf (a leaf that
    // passes it has parents that pass it too), the same filter and the same pair test.
    void sweepCandidates(const btTransform& a, const btTransform& b, Sweep& cb) const {
        const btVector3 from = a.getOrigin();
        const btVector3 along = b.getOrigin() - from;
        const btVector3 dir = along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized();
        btVector3 inv;
        unsigned int signs[3];
        for (int i = 0; i < 3; ++i) {
            inv[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inv[i] < 0;
        }
        const btScalar lambdaMax = dir.dot(along);
        for (int i = 0; i < ncand; ++i) {
            if (cb.m_closestHitFraction == btScalar(0)) return;
            const btDbvtNode* n = cand[i];
            const btVector3 bounds[2] = {n->volume.Mins() - shapeMax, n->volume.Maxs() - shapeMin};
            btScalar tmin = 1;
            if (!btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax)) continue;
            auto* o =
                static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(n->data)->m_clientObject);
            if (!cb.needsCollision(o->getBroadphaseHandle())) continue;
            if (capsule.ok && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                bool hit = false;
                btScalar fraction = 1;
                btVector3 normal, point;
                if (detail::sweepCapsuleFace(capsule, from, along, *o, false, hit, fraction, normal, point)) {
                    // As Bullet reports a hit: only when nearer than the best so far.
                    if (hit && fraction < cb.m_closestHitFraction) {
                        btCollisionWorld::LocalConvexResult r(o, nullptr, normal, point, fraction);
                        cb.addSingleResult(r, true);
                    }
                    continue;
                }
            }
            btCollisionWorld::objectQuerySingle(shape, a, b, o, o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0);
        }
    }

    void note(const SweepHit& s, const Vec3& dir, float len) {
        if (nhits < int(std::size(hits)) && s.collider)
            hits[nhits++] = {s.collider, s.point, s.normal, dir, len};
    }

    // A steep contact under the capsule may be the edge of something flat (a step being climbed,
    // the rim of a table): look just past the edge for a walkable surface at that height.
    bool onWalkableEdge(const SweepHit& s) const {
        Vec3 h(s.point.x - c.x, 0, s.point.z - c.z);
        const float hl = glm::length(h);
        if (hl < 1e-4f || s.point.y > stepTop + 1e-3f) return false;
        const Vec3 o = s.point + h / hl * 0.02f + kUp * 0.05f;
        Probe ray(toBt(o), toBt(o - kUp * 0.12f), self);
        w.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit() && ray.m_hitNormalWorld.y() >= cosLimit &&
               std::fabs(ray.m_hitPointWorld.y() - s.point.y) < 0.06f;
    }

    // How far to go along DIR before a hit at DISTANCE with normal N leaves skinWidth of air.
    float backOff(const SweepHit& s, const Vec3& dir, float len) const {
        const float cosine = std::max(-glm::dot(dir, s.normal), 0.25f);
        return std::clamp(s.distance - skin / cosine, 0.0f, len);
    }

    // 1. Up: the step lift and any upward part of the motion.
    void liftUp(float lift, float vertical) {
        float upDone = 0;
        if (const float upWanted = lift + std::max(0.0f, vertical); upWanted > 0) {
            const SweepHit s = sweep(c, kUp, upWanted + skin);
            upDone = s.hit ? std::clamp(s.distance - skin, 0.0f, upWanted) : upWanted;
            if (s.hit && vertical > 0 && s.distance - skin < upWanted) {
                flags |= CollidedAbove;
                note(s, kUp, upDone);
            }
            c.y += upDone;
        }
        liftDone = std::min(lift, upDone);
    }

    // 2. Along: collide and slide. Steep contacts act as upright walls, so the rounded bottom of
    // the capsule cannot ride up a step taller than the lift.
    void slide(Vec3 remaining, bool sidePass) {
        const Vec3 wanted = remaining;
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(remaining);
            if (len < 1e-6f) break;
            const Vec3 dir = remaining / len;
            const SweepHit s = sweep(c, dir, len + skin);
            if (!s.hit) {
                c += remaining;
                break;
            }
            const float d = backOff(s, dir, len);
            c += dir * d;
            note(s, dir, d);
            Vec3 n = s.normal;
            const bool wall = n.y < cosLimit || (sidePass && s.point.y > stepTop + 1e-3f);
            if (n.y < -0.5f) flags |= CollidedAbove;
            if (wall) flags |= CollidedSides;
            if (sidePass && wall) {
                n.y = 0;
                const float nl = glm::length(n);
                if (nl < 1e-4f) break;
                n /= nl;
            }
            Vec3 rest = dir * (len - d);
            rest -= n * glm::dot(rest, n);
            if (glm::dot(rest, wanted) <= 1e-7f) break; // a corner: stop rather than jitter back
            remaining = rest;
        }
    }

    // 3. Down: undo the lift and apply any downward motion, landing on what is below.
    void landDown(float vertical) {
        const float downWanted = liftDone + std::max(0.0f, -vertical);
        if (!(downWanted > 0)) return; // NaN-safe
        const SweepHit s = sweep(c, -kUp, downWanted + skin);
        if (!s.hit) {
            c.y -= downWanted;
            return;
        }
        const float d = std::clamp(s.distance - skin, 0.0f, downWanted);
        c.y -= d;
        note(s, -kUp, d);
        flags |= CollidedBelow;
        if (s.normal.y >= cosLimit - 1e-4f || onWalkableEdge(s)) {
            grounded = true;
            return;
        }
        landedSteep = true;
        // Too steep to stand on: slide down along it (after a lift the caller cancels the step
        // instead).
        if (const float rest = downWanted - d; liftDone == 0 && rest > 1e-6f) {
            Vec3 along = -kUp * rest;
            along -= s.normal * glm::dot(along, s.normal);
            slide(along, false);
        }
    }

    static constexpr Vec3 kUp{0, 1, 0};
    static constexpr int kMaxCandidates = 128;
    const btDbvtNode* cand[kMaxCandidates];
    int ncand = -1; // -1: not gathered, sweeps walk the broadphase
    btVector3 shapeMin, shapeMax;
    UprightCapsule capsule; // the analytic sweep's view of the shape, when it has one
    PhysicsWorld::Impl& w;
    ColliderRec* self;
    btConvexShape* shape;
    // Stand-in for the capsule (without its skin) in the overlap test.
    btCollisionObject probe;
    float skin, cosLimit;
};

// Tells the character's behaviours what it bumped into, once the move is over. A behaviour may
// destroy the character or what it hit; the rest are then not told.
void reportHits(CharacterController& controller, const Hit* hits, int nhits) {
    Ref<CharacterController> alive(&controller);
    SceneObject& so = controller.object();
    for (int i = 0; i < nhits && alive; ++i) {
        Ref<Collider> other(hits[i].collider);
        ControllerHit h;
        h.controller = &controller;
        h.collider = hits[i].collider;
        h.point = hits[i].point;
        h.normal = hits[i].normal;
        h.moveDirection = hits[i].dir;
        h.moveLength = hits[i].length;
        for (size_t k = 0; k < so.components().size() && alive && other; ++k) {
            Behaviour* b = so.components()[k].get();
            if (b->isActiveAndEnabled()) b->onControllerColliderHit(h);
        }
    }
}

} // namespace

btCollisionShape* CharacterController::createShape(const Vec3&) const {
    const float r = std::isfinite(radius) && radius > 0 ? radius : 0.5f;
    const float h = std::max(std::isfinite(height) ? height : 2.0f, 2 * r);
    return new btCapsuleShape(r, h - 2 * r);
}

uint32_t CharacterController::move(const Vec3& motion) {
    Engine* e = Engine::currentOrNull();
    PhysicsWorld* pw = e ? e->findModule<PhysicsWorld>() : nullptr;
    ColliderRec* self = link_.rec;
    if (!pw || !self || !self->own) {
        if (!warnedDisabled_)
            logWarning("CharacterController on '{}' moved while disabled; ignored", object().path());
        warnedDisabled_ = true;
        return CollidedNone;
    }
    warnedDisabled_ = false;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        logWarning("CharacterController on '{}': move by a non-finite vector ignored", object().path());
        return flags_;
    }
    if (glm::length(motion) < minMoveDistance) return flags_;

    PhysicsWorld::Impl& w = pw->impl();
    auto* shape = static_cast<btConvexShape*>(self->sweep ? self->sweep.get() : self->shape.get());
    const float skin = std::max(0.0f, std::isfinite(skinWidth) ? skinWidth : 0.0f);
    CapsuleMove m(w, self, shape, skin, std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))));
    Transform& tr = transform();
    const Vec3 start = tr.position();
    m.c = start + center;
    m.leaveOverlaps();

    // Contacts above this height (feet at the start of the move + step offset) are walls, whatever
    // their normal: the rounded bottom of the capsule must not ride up a step that is too tall.
    const float halfHeight = std::max(std::isfinite(height) ? height : 2.0f, 2 * radius) * 0.5f;
    m.stepTop = m.c.y - halfHeight - skin + std::max(0.0f, stepOffset);

    const Vec3 horizontal(motion.x, 0, motion.z);
    const bool walking = glm::length(horizontal) > 1e-6f;
    const Vec3 c0 = m.c;
    const float lift = grounded_ && walking ? std::max(0.0f, stepOffset) : 0.0f;
    // Farthest any sweep of the passes reaches from the centre: up by the lift and the rise,
    // along, back down and a slide down a slope, each with its skin.
    const float reach = 2 * (lift + std::fabs(motion.y)) + glm::length(horizontal) + 4 * skin + 0.05f;
    if (std::isfinite(reach)) m.gatherCandidates(reach);
    m.passes(c0, lift, horizontal, motion.y);
    // Lifted over something only to land on a slope or a ledge too steep to stand on: that was no
    // step. Walk again without the lift, and the obstacle is a wall.
    if (m.liftDone > 0 && m.landedSteep) m.passes(c0, 0, horizontal, motion.y);

    const Vec3 end = m.c - center;
    tr.setPosition(end);
    grounded_ = m.grounded;
    flags_ = m.flags;
    const float dt = e->clock().deltaTime;
    velocity_ = dt > 0 ? (end - start) / dt : Vec3(0);
    // A character standing still is already where Bullet has it (the physics sync compares the
    // same way); re-placing it would only refresh its bounds in the broadphase for nothing.
    if (const Vec3 at = tr.position(); at != self->lastPos || self->lastRot != Quat(1, 0, 0, 0))
        w.placeOwn(*self, at, Quat(1, 0, 0, 0));
    reportHits(*this, m.hits, m.nhits);
    return m.flags;
}

HB_TYPE(CharacterController) {
    t.base<Collider>();
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("slopeLimit", &CharacterController::slopeLimit);
    t.field("skinWidth", &CharacterController::skinWidth);
    t.field("minMoveDistance", &CharacterController::minMoveDistance);
}

} // namespace hb
