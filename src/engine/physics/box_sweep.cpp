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

// Over the face across AXIS: P's other coordinates within the core, INSET inside its rim.
bool overFace(const btVector3& p, const btVector3& core, int axis, btScalar inset) {
    for (int i = 0; i < 3; ++i)
        if (i != axis && std::fabs(p[i]) > core[i] - inset) return false;
    return true;
}

// Both of the face's core half sizes at least 5 cm.
bool wideFace(const btVector3& core, int axis) {
    for (int i = 0; i < 3; ++i)
        if (i != axis && core[i] < btScalar(0.05)) return false;
    return true;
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

bool sweepCapsuleFace(const UprightCapsule& cap, const btVector3& from, const btVector3& motion,
                      const btCollisionObject& box, bool exact, bool& hit, btScalar& fraction,
                      btVector3& normal, btVector3& point) {
    const btTransform& pose = box.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    if (!upright(basis)) return false;
    const auto* shape = static_cast<const btBoxShape*>(box.getCollisionShape());
    const btScalar m = shape->getMargin();
    const btVector3 core = shape->getHalfExtentsWithoutMargin() + btVector3(0, cap.halfHeight, 0);
    const btScalar grow = cap.radius + m;
    const btVector3 o = basis.transpose() * (from - pose.getOrigin());
    const btVector3 v = basis.transpose() * motion;
    // Twice the distance Bullet's sweep may stop short: a shape that passes the box by more has
    // never come close enough for Bullet to call it a contact.
    const btScalar settle = 2 * kBulletSweepStop;
    if (exact) {
        // A box with little or no core inside its margin is not one Bullet rounds the usual way.
        if (!(core.x() > settle && core.y() > settle && core.z() > settle)) return false;
        const Slab wide = slab(o, v, core, grow + settle);
        if (wide.axis < 0 && !wide.outside) return false; // hardly moving, and near it
        if (misses(wide)) {
            hit = false;
            return true;
        }
    }
    const Slab s = slab(o, v, core, grow);
    if (misses(s)) {
        hit = false;
        // A motion along no axis at all is left to Bullet; so is, for an exact answer, one that
        // passes within the settling distance.
        return !exact && (s.outside || s.axis >= 0 || s.enter > s.exit);
    }
    // Starting against or inside the box: Bullet's sweep knows what to do with a contact.
    if (s.enter <= 0) return false;
    const int axis = s.axis;
    const btVector3 p = o + v * s.enter;
    if (!overFace(p, core, axis, 0)) return false; // an edge or corner region
    // Bullet's first advancement lands on the contact only from over the same face; a start within
    // its stop distance, or a contact at the very end of the motion, is a near call.
    if (exact && (s.enter * std::fabs(v[axis]) <= settle || !overFace(o, core, axis, settle) ||
                  !overFace(p, core, axis, settle) || s.enter > btScalar(1) - btScalar(1e-5)))
        return false;
    // Bullet's closest points on a narrow face (the top of a wall, the edge of a board) come out a
    // little off it (a tenth of a millimetre or more): those keep its sweep.
    if (exact && !wideFace(core, axis)) return false;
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
