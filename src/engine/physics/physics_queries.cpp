// Scene queries: rays, sphere sweeps, sphere overlaps, and the static triangles for the navmesh.
#include "engine/physics/physics_internal.h"

#include "engine/physics/box_sweep.h"

#include "engine/scene/engine.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hb {

using detail::ColliderRec;

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl& w, uint32_t mask,
                  QueryTriggers t)
        : ClosestConvexResultCallback(from, to), world(w), mask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return world.passes(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Touching or overlapping at the start, or moving away: not in the way.
        if (r.m_hitFraction <= 0 || n.dot(m_convexToWorld - m_convexFromWorld) >= 0)
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const PhysicsWorld::Impl& world;
    uint32_t mask;
    QueryTriggers triggers;
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

} // namespace

// Exact sphere test per shape kind; meshes and hulls go through Bullet's narrow phase.
static bool sphereTouches(PhysicsWorld::Impl& w, const btCollisionObject& o, const Vec3& c, float radius) {
    const btCollisionShape* s = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    const btVector3 local = t.invXform(toBt(c));
    switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        const btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                          std::clamp(local.z(), -h.z(), h.z()));
        return (local - q).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape*>(s)->getRadius() + radius;
        return local.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* cap = static_cast<const btCapsuleShape*>(s);
        Vec3 a(0), b(0);
        a[cap->getUpAxis()] = -cap->getHalfHeight();
        b[cap->getUpAxis()] = cap->getHalfHeight();
        const Vec3 p = fromBt(local);
        const float r = cap->getRadius() + radius;
        const Vec3 d = p - closestOnSegment(p, a, b);
        return glm::dot(d, d) <= r * r;
    }
    case EMPTY_SHAPE_PROXYTYPE:
        return false;
    default: {
        w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
        btTransform qt;
        qt.setIdentity();
        qt.setOrigin(toBt(c));
        w.queryObject.setWorldTransform(qt);
        AnyContact cb;
        w.world.contactPairTest(&w.queryObject, const_cast<btCollisionObject*>(&o), cb);
        return cb.hit;
    }
    }
}

namespace {

// Ray against one shape: the entry distance T (< MAXT) and normal N. Rays that start inside a
// shape miss it. Boxes and spheres are solved directly; other shapes go through Bullet.
bool rayShape(const btCollisionObject& o, const Vec3& origin, const Vec3& dir, float maxT, float& t,
              Vec3& n) {
    const btCollisionShape* s = o.getCollisionShape();
    const btTransform& tr = o.getWorldTransform();
    switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        const btVector3 lo = tr.invXform(toBt(origin));
        const btVector3 ld = tr.getBasis().transpose() * toBt(dir);
        float tmin = -1e30f, tmax = 1e30f;
        int axis = -1;
        float sign = 1;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(ld[i]) < 1e-12f) {
                if (lo[i] < -h[i] || lo[i] > h[i]) return false;
                continue;
            }
            const float inv = 1.0f / ld[i];
            float t1 = (-h[i] - lo[i]) * inv, t2 = (h[i] - lo[i]) * inv;
            const float sg = ld[i] > 0 ? -1.0f : 1.0f; // the face the ray enters through
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = sg;
            }
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (axis < 0 || tmin < 0 || tmin > maxT) return false;
        btVector3 ln(0, 0, 0);
        ln[axis] = sign;
        t = tmin;
        n = fromBt(tr.getBasis() * ln);
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape*>(s)->getRadius();
        const Vec3 oc = origin - fromBt(tr.getOrigin());
        const float b = glm::dot(oc, dir), c = glm::dot(oc, oc) - r * r;
        if (c < 0) return false;
        const float disc = b * b - c;
        if (disc < 0) return false;
        const float tt = -b - std::sqrt(disc);
        if (tt < 0 || tt > maxT) return false;
        t = tt;
        n = glm::normalize(origin + dir * tt - fromBt(tr.getOrigin()));
        return true;
    }
    case EMPTY_SHAPE_PROXYTYPE:
        return false;
    default: {
        const btVector3 from = toBt(origin), to = toBt(origin + dir * maxT);
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        struct One : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
                const btVector3 nn =
                    normalInWorld ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                if (nn.dot(m_rayToWorld - m_rayFromWorld) > 0) return m_closestHitFraction;
                return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            }
        } cb(from, to);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(&o), s, tr, cb);
        if (!cb.hasHit()) return false;
        t = cb.m_closestHitFraction * maxT;
        n = glm::normalize(fromBt(cb.m_hitNormalWorld));
        return true;
    }
    }
}

// A cast through the broadphase: the centre's ray (FROM, Bullet's inverse direction and signs,
// LAMBDAMAX metres) and the cast shape's box about its centre (zero for a ray), which grows every
// node's bounds as Bullet's sweep grows them.
struct CastRay {
    btVector3 from{0, 0, 0};
    btVector3 inverse{0, 0, 0};
    unsigned int signs[3] = {0, 0, 0};
    btScalar lambdaMax = 0;
    btVector3 shapeMin{0, 0, 0}, shapeMax{0, 0, 0};

    // As Bullet sets up its ray and sweep callbacks.
    CastRay(const btVector3& a, const btVector3& b) : from(a) {
        const btVector3 along = b - a;
        const btVector3 dir = along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < 0;
        }
        lambdaMax = dir.dot(along);
    }
};

// Bullet's broadphase walk for a cast (both trees, each depth first in Bullet's own order), but
// with the cast cut at NEAREST metres (the nearest hit so far, read again at every node): a
// subtree whose grown bounds the centre's ray only enters beyond that hit cannot hold anything
// nearer. A shape's hit is never nearer than where the ray enters its grown bounds (a sweep's
// centre, even where Bullet's sweep stops short of a contact, is inside them: the bounds carry the
// contact threshold); the millimetre of slack (and a little more far out) covers rounding, so the
// shapes the walk passes on are exactly those that could not have become the hit, and the hit is
// the one Bullet's own walk finds, ties included. VISIT(proxy) sees the leaves in Bullet's order.
template <bool kGrown, class Visit>
void walkCut(const btDbvtBroadphase& bp, const CastRay& ray, const btScalar& nearest, Visit visit) {
    struct Leaf : btDbvt::ICollide {
        Visit* visit = nullptr;
        void Process(const btDbvtNode* n) override {
            (*visit)(static_cast<const btBroadphaseProxy*>(n->data));
        }
    } leaf;
    leaf.visit = &visit;
    btAlignedObjectArray<const btDbvtNode*> deep;
    unsigned int signs[3] = {ray.signs[0], ray.signs[1], ray.signs[2]}; // Bullet takes them writable
    const btDbvtNode* stack[128];
    for (const btDbvt* tree : {&bp.m_sets[0], &bp.m_sets[1]}) {
        if (!tree->m_root) continue;
        int depth = 0;
        stack[depth++] = tree->m_root;
        do {
            const btDbvtNode* node = stack[--depth];
            // Bullet's test: the ray against the node's bounds grown by the shape's box.
            btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
            if constexpr (kGrown) {
                bounds[0] -= ray.shapeMax;
                bounds[1] -= ray.shapeMin;
            }
            btScalar tmin = 1;
            const btScalar reach =
                std::min(ray.lambdaMax, nearest + btScalar(1e-3) + nearest * btScalar(1e-5));
            if (!btRayAabb2(ray.from, ray.inverse, signs, bounds, tmin, 0, reach)) continue;
            if (node->isleaf()) {
                visit(static_cast<const btBroadphaseProxy*>(node->data));
            } else if (depth + 2 <= int(std::size(stack))) {
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
            } else { // a tree this deep is not a house; let Bullet walk this part as it would
                tree->rayTestInternal(node, ray.from, ray.from, ray.inverse, signs, ray.lambdaMax,
                                      ray.shapeMin, ray.shapeMax, deep, leaf);
            }
        } while (depth);
    }
}

} // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           uint32_t mask, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    const Vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    CastRay ray(from, to);
    // The ray as Bullet's own ray test sets it up from the unit direction.
    for (int i = 0; i < 3; ++i) {
        ray.inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        ray.signs[i] = ray.inverse[i] < 0;
    }
    ray.lambdaMax = maxDistance;
    float best = maxDistance;
    const btCollisionObject* nearest = nullptr;
    Vec3 normal(0);
    // Each hit no farther than the best so far replaces it: of equally near ones, the last.
    auto visit = [&](const btBroadphaseProxy* p) {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (!impl_->passes(o, mask, triggers)) return;
        float t = 0;
        Vec3 n(0);
        if (rayShape(*o, origin, dir, best, t, n)) {
            best = t;
            nearest = o;
            normal = n;
        }
    };
    const btScalar uncut = BT_LARGE_FLOAT;
    walkCut<false>(impl_->broadphase, ray, impl_->referenceQueries ? uncut : best, visit);
    if (!nearest) return false;
    if (hit) {
        const ColliderRec* r = recOf(nearest);
        hit->collider = r ? r->collider : nullptr;
        hit->point = origin + dir * best;
        hit->normal = normal;
        hit->distance = best;
    }
    return true;
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, uint32_t mask,
                            QueryTriggers triggers) const {
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (!(len > 0)) return false;
    return raycast(from, d, len, hit, mask, triggers);
}

// Bullet's sweep, walked by walkCut (the same leaves in the same order, minus those beyond the
// nearest hit so far) with Bullet's own per-leaf test, but for upright boxes the sphere plainly
// passes by (box_sweep.h): those Bullet's test could not have hit either.
bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit* hit, uint32_t mask, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !(radius > 0) || !std::isfinite(len)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    const Vec3 dir = direction / len;
    btSphereShape sphere(radius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(toBt(origin));
    b.setOrigin(toBt(origin + dir * maxDistance));
    SweepCallback cb(a.getOrigin(), b.getOrigin(), *impl_, mask, triggers);
    if (impl_->referenceQueries) {
        impl_->world.convexSweepTest(&sphere, a, b, cb);
    } else {
        // As convexSweepTest sets up its walk: the centre's ray and the sphere's box.
        CastRay ray(a.getOrigin(), b.getOrigin());
        btTransform still;
        still.setIdentity();
        sphere.calculateTemporalAabb(still, btVector3(0, 0, 0), btVector3(0, 0, 0), 1, ray.shapeMin,
                                     ray.shapeMax);
        const detail::UprightCapsule round = detail::uprightCapsule(&sphere);
        const btVector3 motion = b.getOrigin() - a.getOrigin();
        btScalar nearest = ray.lambdaMax;
        auto visit = [&](const btBroadphaseProxy* p) {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            if (!cb.needsCollision(o->getBroadphaseHandle())) return;
            if (round.ok && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
                detail::sweepMissesBox(round, a.getOrigin(), motion, *o))
                return;
            btCollisionWorld::objectQuerySingle(&sphere, a, b, o, o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0);
            nearest = cb.m_closestHitFraction * ray.lambdaMax;
        };
        walkCut<true>(impl_->broadphase, ray, nearest, visit);
    }
    if (!cb.hasHit()) return false;
    if (hit) {
        const ColliderRec* r = recOf(cb.m_hitCollisionObject);
        hit->collider = r ? r->collider : nullptr;
        hit->point = fromBt(cb.m_hitPointWorld);
        hit->normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
        hit->distance = cb.m_closestHitFraction * maxDistance;
    }
    return true;
}

namespace {

struct OverlapCallback : btBroadphaseAabbCallback {
    PhysicsWorld::Impl* world = nullptr;
    Vec3 center{0};
    float radius = 0;
    uint32_t mask = 0;
    QueryTriggers triggers = QueryTriggers::Ignore;
    Collider** out = nullptr;
    int capacity = 0;
    int count = 0;
    bool process(const btBroadphaseProxy* p) override {
        if (count >= capacity) return false; // the broadphase walks on; we just stop looking
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!world->passes(o, mask, triggers) || !sphereTouches(*world, *o, center, radius)) return true;
        if (out) out[count] = recOf(o)->collider;
        ++count;
        return count < capacity;
    }
};

} // namespace

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, Collider** out, int capacity, uint32_t mask,
                                QueryTriggers triggers) const {
    if (capacity <= 0 || !(radius >= 0)) return 0;
    OverlapCallback cb;
    cb.world = impl_.get();
    cb.center = center;
    cb.radius = radius;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.out = out;
    cb.capacity = capacity;
    const btVector3 r(radius, radius, radius);
    impl_->broadphase.aabbTest(toBt(center) - r, toBt(center) + r, cb);
    return cb.count;
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, uint32_t mask,
                               QueryTriggers triggers) const {
    return overlapSphere(center, radius, nullptr, 1, mask, triggers) > 0;
}

// Static geometry --------------------------------------------------------------------------------

namespace {

struct Soup {
    std::vector<float>& v;
    std::vector<int>& t;
    int add(const Vec3& p) {
        v.push_back(p.x);
        v.push_back(p.y);
        v.push_back(p.z);
        return int(v.size() / 3) - 1;
    }
    // One triangle facing OUTWARD (winding fixed up to match).
    void tri(int a, int b, int c, const Vec3& outward) {
        auto at = [&](int i) { return Vec3(v[i * 3], v[i * 3 + 1], v[i * 3 + 2]); };
        const Vec3 n = glm::cross(at(b) - at(a), at(c) - at(a));
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        t.push_back(a);
        t.push_back(b);
        t.push_back(c);
    }
};

void addBox(Soup& s, const btTransform& tr, const btVector3& h) {
    int idx[8];
    for (int i = 0; i < 8; ++i) {
        const btVector3 p((i & 1) ? h.x() : -h.x(), (i & 2) ? h.y() : -h.y(), (i & 4) ? h.z() : -h.z());
        idx[i] = s.add(fromBt(tr * p));
    }
    const Vec3 c = fromBt(tr.getOrigin());
    // Faces as corner bit masks: the axis bit fixed to 0 or 1.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            int f[4], n = 0;
            for (int i = 0; i < 8; ++i)
                if (((i >> axis) & 1) == side) f[n++] = i;
            // f holds a quad in bit order: 0,1,3,2 walks its rim.
            Vec3 mid(0);
            for (int k = 0; k < 4; ++k)
                mid += Vec3(s.v[idx[f[k]] * 3], s.v[idx[f[k]] * 3 + 1], s.v[idx[f[k]] * 3 + 2]);
            const Vec3 out = mid * 0.25f - c;
            s.tri(idx[f[0]], idx[f[1]], idx[f[3]], out);
            s.tri(idx[f[0]], idx[f[3]], idx[f[2]], out);
        }
}

// A coarse sphere or capsule (two half spheres HALF apart along AXIS).
void addRound(Soup& s, const btTransform& tr, float radius, int axis, float half) {
    constexpr int kRings = 6, kSegments = 8;
    const Vec3 c = fromBt(tr.getOrigin());
    std::vector<int> idx;
    for (int i = 0; i <= kRings; ++i) {
        const float phi = float(M_PI) * float(i) / kRings;
        for (int j = 0; j < kSegments; ++j) {
            const float th = 2.0f * float(M_PI) * float(j) / kSegments;
            Vec3 p(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            p *= radius;
            p.y += (i <= kRings / 2 ? half : -half);
            Vec3 q = p;
            if (axis == 0) q = Vec3(p.y, p.z, p.x);
            if (axis == 2) q = Vec3(p.z, p.x, p.y);
            idx.push_back(s.add(fromBt(tr * toBt(q))));
        }
    }
    auto at = [&](int i) { return Vec3(s.v[i * 3], s.v[i * 3 + 1], s.v[i * 3 + 2]); };
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            const int a = idx[i * kSegments + j], b = idx[i * kSegments + (j + 1) % kSegments];
            const int d = idx[(i + 1) * kSegments + j], e = idx[(i + 1) * kSegments + (j + 1) % kSegments];
            const Vec3 mid = (at(a) + at(b) + at(d) + at(e)) * 0.25f;
            s.tri(a, b, e, mid - c);
            s.tri(a, e, d, mid - c);
        }
}

} // namespace

void PhysicsWorld::collectStaticTriangles(uint32_t mask, std::vector<float>& verts, std::vector<int>& tris,
                                          const std::function<bool(const Collider&)>& include) const {
    Soup s{verts, tris};
    for (auto& up : impl_->colliders) {
        const ColliderRec& r = *up;
        if (r.mover || !r.own || !r.inWorld || r.collider->isTrigger) continue;
        if (!((mask >> r.collider->object().layer()) & 1u)) continue;
        if (include && !include(*r.collider)) continue;
        const btTransform& tr = r.own->getWorldTransform();
        const btCollisionShape* shape = r.shape.get();
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            addBox(s, tr, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            addRound(s, tr, static_cast<const btSphereShape*>(shape)->getRadius(), 1, 0);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* cap = static_cast<const btCapsuleShape*>(shape);
            addRound(s, tr, cap->getRadius(), cap->getUpAxis(), cap->getHalfHeight());
            break;
        }
        default: {
            // Meshes and hulls: the collider's own triangles, scaled and placed.
            const auto* mc = dynamic_cast<const MeshCollider*>(r.collider);
            if (!mc) break;
            const Vec3 sc = glm::abs(mc->transform().lossyScale());
            const int base = int(verts.size() / 3);
            for (const Vec3& p : mc->vertices)
                s.add(fromBt(tr * toBt(p * sc - r.offset)));
            const int n = int(mc->vertices.size());
            for (size_t i = 0; i + 2 < mc->triangles.size(); i += 3) {
                const int a = mc->triangles[i], b = mc->triangles[i + 1], c = mc->triangles[i + 2];
                if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                tris.push_back(base + a);
                tris.push_back(base + b);
                tris.push_back(base + c);
            }
            break;
        }
        }
    }
}

} // namespace hb
