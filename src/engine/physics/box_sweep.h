// physics/box_sweep: an upright capsule or a sphere swept against a box turned about the vertical
// only (the walls, floors and furniture of a house), solved as plain geometry where Bullet's sweep
// would give the same answer. Physics sources only (character controller, scene queries).
//
//   detail::UprightCapsule cap = detail::uprightCapsule(shape);   // ok: a capsule about Y or a sphere
//   bool hit; btScalar fraction; btVector3 normal, point;
//   if (cap.ok && detail::sweepCapsuleFace(cap, from, motion, box, exact, hit, fraction, normal, point))
//       ... decided: HIT at FRACTION of MOTION, or no hit at all
//   else
//       ... Bullet's sweep decides (an edge or corner, a tilted box, a shape already touching)
//
// Bullet rounds both shapes by their collision margins: a box is its core (the half extents
// without the margin) grown by the margin, a capsule is its segment grown by the radius, a sphere
// its centre grown by the radius. The swept shape meets a face of the box where the ray from its
// centre enters the core grown by the segment's half length in Y and rounded by radius + margin;
// over a face that rounded box is flat, so a slab test finds it.
//
// Depends on Bullet's collision shapes only.
#pragma once

#include <btBulletCollisionCommon.h>

namespace hb::detail {

// The swept shape as the analytic sweep sees it: upright (Y axis), RADIUS and HALFHEIGHT (of the
// straight part; 0 for a sphere), with no margin of its own beyond the radius.
struct UprightCapsule {
    bool ok = false;
    float radius = 0, halfHeight = 0;
};

// A capsule about Y or a sphere; anything else is not ok.
UprightCapsule uprightCapsule(const btConvexShape* shape);

// How far Bullet's sweep (conservative advancement) may stop short of a contact: it stops once
// the shapes are this close (metres).
constexpr float kBulletSweepStop = 0.001f;

// Sweeps CAP from FROM by MOTION (world) against BOX (a box shape's object). Returns false when the
// answer is not that simple (the box is tilted, an edge or corner is met first, the shape starts
// touching or inside): Bullet's sweep decides then. On true, HIT says whether the box is met within
// the motion, and if so at which FRACTION of it, with the face's outward NORMAL and the touching
// POINT on the face (world space).
//
// EXACT false (the character controller) takes any face contact as the geometry has it, also where
// Bullet's sweep would stop within kBulletSweepStop of it or call a graze of an edge within that
// distance a contact. EXACT true keeps only what Bullet's sweep gives to float rounding: the shape
// starts over the face it meets (so Bullet's first advancement lands on the contact), more than
// twice the stop distance from it, and a miss passes the box by more than that.
bool sweepCapsuleFace(const UprightCapsule& cap, const btVector3& from, const btVector3& motion,
                      const btCollisionObject& box, bool exact, bool& hit, btScalar& fraction,
                      btVector3& normal, btVector3& point);

} // namespace hb::detail
