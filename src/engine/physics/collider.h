// physics/collider: shapes on scene objects — box, sphere, capsule and triangle mesh.
//
// A collider follows its object's transform (position and rotation; the object's scale is taken
// when the collider is enabled), carries the object's tag and layer, and is in the physics world
// while it is enabled and its object is active. Without a Rigidbody on its object (or a
// CharacterController on it or above it) a collider is static: it is still moved to its transform
// every physics step, so doors and lifts driven by tweens work, but it is cheapest left alone.
//
// Content:
//   {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": false}
//   {"type": "SphereCollider", "radius": 0.5}
//   {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 1}
//   {"type": "MeshCollider", "vertices": [[0,0,0], ...], "triangles": [0, 1, 2, ...], "convex": false}
// Fields changed after the collider is enabled take effect after refresh().
//
// Depends on scene and physics_world.h.
#pragma once

#include "engine/physics/physics_world.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

#include <string>
#include <vector>

class btCollisionShape;

namespace hb {

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Controller };

namespace detail {
struct ColliderRec;
// The collider's record in the world. Copies of a component start unlinked.
struct ColliderLink {
    ColliderRec* rec = nullptr;
    ColliderLink() { ++carrierVersion; }
    ColliderLink(const ColliderLink&) { ++carrierVersion; }
    ColliderLink& operator=(const ColliderLink&) { return *this; }
    ~ColliderLink() { ++carrierVersion; }
};
} // namespace detail

class Collider : public Behaviour {
public:
    bool isTrigger = false; // overlaps are reported, nothing is pushed
    Vec3 center{0};         // shape centre in the object's local space, metres (scaled)
    float friction = 0.6f;  // 0..1
    float bounciness = 0;   // 0..1 (restitution)

    Collider() = default;
    Collider(const Collider& o) = default;
    ~Collider() override;

    virtual ColliderKind kind() const = 0;

    // The rigid body that moves this collider (on its object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;
    int layer() const;
    // True while the collider is in the physics world.
    bool isInWorld() const { return link_.rec != nullptr; }
    // Rebuilds the shape from the current fields and scale.
    void refresh();
    // World-space centre of the shape.
    Vec3 worldCenter() const;

    void onEnable() override;
    void onDisable() override;

    // The Bullet shape for SCALE (the object's lossy scale). Physics sources only.
    virtual btCollisionShape* createShape(const Vec3& scale) const = 0;

    detail::ColliderLink link_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1}; // edge lengths, metres, before the object's scale
    ColliderKind kind() const override { return ColliderKind::Box; }
    btCollisionShape* createShape(const Vec3& scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f; // metres; scaled by the largest axis of the object's scale
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    btCollisionShape* createShape(const Vec3& scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f; // metres
    float height = 2.0f; // end to end including the caps, metres (at least 2 × radius)
    int direction = 1;   // axis of the capsule: 0 = X, 1 = Y, 2 = Z
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    btCollisionShape* createShape(const Vec3& scale) const override;
};

// A triangle mesh. Concave meshes are for static and kinematic objects; on a dynamic body the
// convex hull of the vertices is used (with a warning) unless "convex" is set.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices; // local space, metres
    std::vector<int> triangles; // three indices per triangle, counter-clockwise seen from outside
    bool convex = false;        // use the convex hull of the vertices
    ColliderKind kind() const override { return ColliderKind::Mesh; }
    btCollisionShape* createShape(const Vec3& scale) const override;
};

} // namespace hb
