#include "engine/physics/box_sweep.h"

#include <algorithm>
#include <cmath>

namespace hb::detail {

namespace {

// The ray from O along V (box space) against the box of half sizes CORE + GROW (slabs).
struct Slab {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;        // the slab entered last, -1 when V runs along no axis at all
    bool outside = false; // parallel to a slab and outside it: never inside the box
};

Slab slab(const btVector3& o, const btVector3& v, const btVector3& core, btScalar grow) {
    Slab s;
    for (int i = 0; i < 3; ++i) {
        const btScalar lo = -core[i] - grow, hi = core[i] + grow;
        if (std::fabs(v[i]) < btScalar(1e-12)) {
            if (o[i] < lo || o[i] > hi) {
                s.outside = true;
                return s;
            }
            continue;
        }
        btScalar t0 = (lo - o[i]) / v[i], t1 = (hi - o[i]) / v[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > s.enter) {
            s.enter = t0;
            s.axis = i;
        }
        s.exit = std::min(s.exit, t1);
    }
    return s;
}

bool misses(const Slab& s) {
    return s.outside || s.axis < 0 || s.enter > s.exit || s.enter > 1 || s.exit < 0;
}

// The box's Y axis is the world's (a turn about Y only), within rounding.
bool upright(const btMatrix3x3& basis) {
    return std::fabs(basis[1][1] - 1) <= 1e-6f && std::fabs(basis[0][1]) <= 1e-6f &&
           std::fabs(basis[2][1]) <= 1e-6f;
}

} // namespace

UprightCapsule uprightCapsule(const btConvexShape* shape) {
    UprightCapsule out;
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out.ok = true;
        out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
        return out;
    }
    if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return out;
    const auto* cap = static_cast<const btCapsuleShape*>(shape);
    if (cap->getUpAxis() != 1) return out;
    out.ok = true;
    out.radius = cap->getRadius();
    out.halfHeight = cap->getHalfHeight();
    return out;
}

bool sweepMissesBox(const UprightCapsule& cap, const btVector3& from, const btVector3& motion,
                    const btCollisionObject& box) {
    const btTransform& pose = box.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    if (!upright(basis)) return false;
    const auto* shape = static_cast<const btBoxShape*>(box.getCollisionShape());
    const btVector3 core = shape->getHalfExtentsWithoutMargin() + btVector3(0, cap.halfHeight, 0);
    // A box with no core left inside its margin is not one Bullet rounds the usual way.
    if (!(core.x() > 0 && core.y() > 0 && core.z() > 0)) return false;
    // Twice the distance Bullet's sweep may stop short: a shape that passes the box by more has
    // never come close enough for Bullet to call it a contact.
    const btScalar grow = cap.radius + shape->getMargin() + 2 * kBulletSweepStop;
    const Slab s =
        slab(basis.transpose() * (from - pose.getOrigin()), basis.transpose() * motion, core, grow);
    if (s.axis < 0 && !s.outside) return false; // hardly moving, and near it
    return misses(s);
}

bool sweepCapsuleFace(const UprightCapsule& cap, const btVector3& from, const btVector3& motion,
                      const btCollisionObject& box, bool& hit, btScalar& fraction, btVector3& normal,
                      btVector3& point) {
    const btTransform& pose = box.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    if (!upright(basis)) return false;
    const auto* shape = static_cast<const btBoxShape*>(box.getCollisionShape());
    const btScalar m = shape->getMargin();
    const btVector3 core = shape->getHalfExtentsWithoutMargin() + btVector3(0, cap.halfHeight, 0);
    const btScalar grow = cap.radius + m;
    const btVector3 o = basis.transpose() * (from - pose.getOrigin());
    const btVector3 v = basis.transpose() * motion;
    const Slab s = slab(o, v, core, grow);
    if (misses(s)) {
        hit = false;
        // A motion along no axis at all is left to Bullet.
        return s.outside || s.axis >= 0 || s.enter > s.exit;
    }
    // Starting against or inside the box: Bullet's sweep knows what to do with a contact.
    if (s.enter <= 0) return false;
    const int axis = s.axis;
    const btVector3 p = o + v * s.enter;
    for (int i = 0; i < 3; ++i)
        if (i != axis && std::fabs(p[i]) > core[i]) return false; // an edge or corner region
    hit = true;
    fraction = s.enter;
    btVector3 n(0, 0, 0);
    n[axis] = p[axis] > 0 ? 1 : -1;
    // Where the shape touches the face: below (or above) its centre, on the face's plane, within
    // the face.
    const btVector3 half = shape->getHalfExtentsWithMargin();
    btVector3 onFace;
    for (int i = 0; i < 3; ++i)
        onFace[i] = i == axis ? n[i] * half[i] : std::clamp(p[i], -half[i], half[i]);
    normal = basis * n;
    point = pose(onFace);
    return true;
}

} // namespace hb::detail
