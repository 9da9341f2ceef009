// physics/physics_world: the physics module — one Bullet world holding every enabled collider,
// rigid body and character controller of the loaded scenes.
//
//   PhysicsWorld& w = engine().module<PhysicsWorld>();   // created on first use
//   RaycastHit hit;
//   if (w.raycast(eye, dir, 20.0f, &hit, layerMask({"Default", "Ground"}))) ...
//
// Stepping: the engine calls fixedStep(dt) once per physics step (Clock::fixedDeltaTime, 50 Hz by
// default) after the behaviours' fixedUpdate. A step (1) moves static and kinematic colliders to
// their transforms, (2) applies the forces queued by Rigidbody::addForce, (3) runs Bullet, (4)
// writes dynamic bodies' poses back to their transforms, then (5) dispatches trigger enter/stay/
// exit and collision enter to the behaviours of both objects. The world is never changed while
// Bullet runs; events are read after the step, so hooks may hide, show or destroy freely.
//
// Events: a pair is reported when at least one side is a trigger or a dynamic (non-kinematic)
// body; two static colliders never pair. Character controllers and colliders on an object with a
// rigid body or a controller (or below one) count as moving colliders, so a controller walking
// into a trigger volume enters it. Exactly one enter and one exit per overlap; a collider that is
// disabled, hidden or destroyed while inside produces its exit at once.
//
// Queries take a layer mask (bit N = layer N, see content.h) and say whether trigger colliders
// count. They never allocate; overlapSphere writes into the caller's buffer.
//
// Depends on scene (module, objects, behaviours), content (layers) and Bullet (inside the .cpp).
#pragma once

#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hb {

class Collider;
class Rigidbody;
class CharacterController;
class SceneObject;
class Transform;

namespace detail {
// Changes whenever a rigid body or a collider (character controllers among them) is made or
// destroyed: the trigger dispatch keeps which object carries each collider until then.
inline uint64_t carrierVersion = 0;
} // namespace detail

constexpr uint32_t kAllLayers = 0xffffffffu;
// What rays hit when no mask is given: everything but layer 2, "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
// Casts longer than this are cut to it (metres).
constexpr float kMaxQueryDistance = 10000.0f;

// Whether trigger colliders take part in a query.
enum class QueryTriggers { Ignore, Collide };

// How Rigidbody::addForce reads its vector.
enum class ForceMode {
    Force,          // newtons, applied over the next physics step: dv = F / m * dt
    Acceleration,   // m/s², over the next step, mass ignored: dv = a * dt
    Impulse,        // N·s, at the next step: dv = I / m
    VelocityChange, // m/s, at the next step, mass ignored: dv = v
};

// Bits of what a CharacterController::move touched.
enum CollisionFlags : uint32_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

// Result of a ray or sphere cast. COLLIDER stays valid for the rest of the frame.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0; // metres from the cast's origin (sphere casts: distance travelled)
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    SceneObject* object() const;
    Transform* transform() const;
};

// What onCollisionEnter receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // its body, or null
    Vec3 point{0};                  // a contact point, world
    Vec3 normal{0};                 // contact normal, pointing towards the receiving side
    Vec3 relativeVelocity{0};       // other's velocity minus the receiver's, m/s

    SceneObject& object() const;
    const std::string& tag() const;
    int layer() const;
};

// What onControllerColliderHit receives, once per bump during CharacterController::move.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr; // what was hit
    Vec3 point{0};                // world contact point
    Vec3 normal{0};               // surface normal at the point
    Vec3 moveDirection{0};        // unit direction the controller was moving in at the bump
    float moveLength = 0;         // metres travelled along it before the bump

    Rigidbody* rigidbody() const; // the hit collider's body, or null
    SceneObject& object() const;  // the hit collider's object
};

// Counters for tests, benchmarks and the debug dump.
struct PhysicsStats {
    int64_t steps = 0;
    int colliders = 0;
    int bodies = 0;
    int pairs = 0; // touching pairs being tracked (triggers and contacts)
    int64_t triggerEnters = 0;
    int64_t triggerExits = 0;
    int64_t collisionEnters = 0;
};

class PhysicsWorld final : public Module {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Gravity in m/s²; default (0, -9.81, 0).
    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // Queries ------------------------------------------------------------------------------------
    // First collider along the ray within MAXDISTANCE. DIRECTION need not be normalised (zero: no hit).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
                 uint32_t mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;
    // First collider on the segment FROM → TO.
    bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr,
                  uint32_t mask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore) const;
    // First collider touched by a sphere of RADIUS swept from ORIGIN along DIRECTION. Colliders
    // the sphere already overlaps at the start are not reported.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    RaycastHit* hit = nullptr, uint32_t mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore) const;
    // True when any collider overlaps the sphere.
    bool checkSphere(const Vec3& center, float radius, uint32_t mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Colliders overlapping the sphere, written to OUT (at most CAPACITY; the rest are ignored).
    // Returns how many were written. No allocation.
    int overlapSphere(const Vec3& center, float radius, Collider** out, int capacity,
                      uint32_t mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;

    // Static geometry (enabled, non-trigger colliders with no body or controller, on MASK, and
    // accepted by INCLUDE when given) as a triangle soup, for the navmesh bake. Appends to VERTS
    // (x, y, z per vertex) and TRIS (3 indices each, counter-clockwise seen from outside).
    void collectStaticTriangles(uint32_t mask, std::vector<float>& verts, std::vector<int>& tris,
                                const std::function<bool(const Collider&)>& include = {}) const;

    const PhysicsStats& stats() const;

    // Module hooks.
    int order() const override { return -100; }
    void fixedStep(float dt) override;
    void beforeSceneUnload(Scene&) override;
    void sceneLoaded(Scene&) override;
    void objectDestroyed(SceneObject& o) override;

    // The Bullet side; defined in physics_internal.h for the physics sources.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The current engine's physics world (created on first use).
PhysicsWorld& physics();

} // namespace hb
