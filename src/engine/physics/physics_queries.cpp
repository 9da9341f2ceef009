// Scene queries: rays, sphere sweeps, sphere overlaps, and the static triangles for the navmesh.
#include "engine/physics/physics_internal.h"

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

struct RayWalk : btBroadphaseRayCallback {
    const PhysicsWorld::Impl* world = nullptr;
    Vec3 origin{0}, dir{0};
    uint32_t mask = 0;
    QueryTriggers triggers = QueryTriggers::Ignore;
    float best = 0;
    const btCollisionObject* hit = nullptr;
    Vec3 normal{0};
    bool process(const btBroadphaseProxy* p) override {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (!world->passes(o, mask, triggers)) return true;
        float t = 0;
        Vec3 n(0);
        if (rayShape(*o, origin, dir, best, t, n)) {
            best = t;
            hit = o;
            normal = n;
        }
        return true;
    }
};

// Bullet's broadphase walk for a ray (both trees, each depth first in Bullet's own order), but
// with the ray cut at the nearest hit found so far: a subtree whose bounds the ray only enters
// beyond that hit cannot hold anything nearer. Shapes lie inside their bounds, so their hits are
// never nearer than where the ray enters those; the millimetre of slack (and a little more far
// out) covers rounding, so the shapes it passes on are exactly those that could not have become
// the hit, and the hit is the one Bullet's own walk finds, ties included.
void walkRay(const btDbvtBroadphase& bp, const btVector3& from, RayWalk& cb) {
    const btDbvtNode* stack[128];
    const btVector3 zero(0, 0, 0);
    for (const btDbvt* tree : {&bp.m_sets[0], &bp.m_sets[1]}) {
        if (!tree->m_root) continue;
        int depth = 0;
        stack[depth++] = tree->m_root;
        do {
            const btDbvtNode* node = stack[--depth];
            const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
            const btScalar reach = std::min(cb.m_lambda_max, cb.best + 1e-3f + cb.best * 1e-5f);
            btScalar tmin = 1;
            if (!btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, reach)) continue;
            if (node->isleaf()) {
                cb.process(static_cast<const btDbvtProxy*>(node->data));
            } else if (depth + 2 <= int(std::size(stack))) {
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
            } else { // a tree this deep is not a house; let Bullet walk this part as it would
                btAlignedObjectArray<const btDbvtNode*> deep;
                struct Leaf : btDbvt::ICollide {
                    RayWalk* cb;
                    void Process(const btDbvtNode* n) override {
                        cb->process(static_cast<const btDbvtProxy*>(n->data));
                    }
                } leaf;
                leaf.cb = &cb;
                tree->rayTestInternal(node, from, from, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max,
                                      zero, zero, deep, leaf);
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
    const btVector3 from = toBt(origin);
    RayWalk cb;
    cb.world = impl_.get();
    cb.origin = origin;
    cb.dir = dir;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.best = maxDistance;
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = maxDistance;
    walkRay(impl_->broadphase, from, cb);
    if (!cb.hit) return false;
    if (hit) {
        const ColliderRec* r = recOf(cb.hit);
        hit->collider = r ? r->collider : nullptr;
        hit->point = origin + dir * cb.best;
        hit->normal = cb.normal;
        hit->distance = cb.best;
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
    impl_->world.convexSweepTest(&sphere, a, b, cb);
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
