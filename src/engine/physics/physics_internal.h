// physics/physics_internal: the Bullet side of the physics module. Physics sources only.
#pragma once

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace hb {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

namespace detail {

// Broadphase groups: static colliders never meet each other.
constexpr int kGroupStatic = 1;
constexpr int kGroupMoving = 2;

struct BodyRec;

// One transform the physics world watches (one that carries a collider or a body, or a parent of
// one), with its local pose as last seen. Parents come before their children in the table, so one
// pass in order tells each entry whether it or anything above it moved since the last step.
struct Watch {
    // A transform's local pose as one block of bytes (position, rotation, scale back to back).
    static constexpr size_t kPoseBytes = sizeof(Vec3) + sizeof(Quat) + sizeof(Vec3);
    static const unsigned char* poseOf(const Transform& t) {
        return reinterpret_cast<const unsigned char*>(&t.localPosition);
    }

    const Transform* transform = nullptr;
    uint32_t slot = 0;      // the object's handle index (the object may be gone when the table is rebuilt)
    int parent = -1;        // entry of the parent, -1 at a scene root
    int firstCollider = -1; // first collider on this transform (index in the world's list), then nextOnWatch
    bool seen = false;
    bool moved = true;
    unsigned char pose[kPoseBytes];
};

struct ColliderRec {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> sweep; // controllers: the capsule without its skin
    std::unique_ptr<btCollisionObject> own;  // null while it is the shape of its body
    BodyRec* body = nullptr;                 // the body on its object (primary or follower)
    const void* mover = nullptr;             // what moves it (body or controller record); null = static
    Vec3 offset{0};                          // scaled centre, object space
    Vec3 lastPos{0};                         // object pose last given to Bullet
    Quat lastRot{1, 0, 0, 0};
    int watch = -1;       // entry in the transform watch; -1: not watched yet, always look
    int nextOnWatch = -1; // next collider on the same transform
    bool inWorld = false;
    bool controller = false;
    // Its Bullet object's pose when the step last looked at its pairs, and whether it had moved
    // since the step before (PhysicsWorld::Impl::nearCallback).
    btTransform seenPose;
    uint64_t seenStep = UINT64_MAX;
    bool seenMoved = true;
    // The object above it whose behaviours also hear its events (the nearest with a rigid body or
    // a character controller), as of carrierVersion and the hierarchy version named here.
    SceneObject* carrier = nullptr;
    uint64_t carrierAt = UINT64_MAX;
    uint64_t carrierHierarchy = UINT64_MAX;
    // No behaviour on its object or its carrier hears onTriggerStay any more, as of these carrier
    // versions and these last components of the two objects (see stopsHearingStays).
    uint64_t deafAt = UINT64_MAX;
    uint64_t deafHierarchy = UINT64_MAX;
    Handle deafOwnLast, deafCarrierLast;

    btCollisionObject* object() const;
    bool isDynamic() const; // the shape of a non-kinematic body
};

struct BodyRec {
    Rigidbody* body = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btEmptyShape> empty;
    ColliderRec* primary = nullptr;
    bool inWorld = false;
    // State last applied to Bullet, to see field changes made by game code.
    bool kinematic = false;
    float mass = 0, drag = -1, angularDrag = -1;
    bool gravity = true, freeze = false;
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    int watch = -1; // entry in the transform watch; -1: not watched yet, always look
    // What Bullet's kinematic save took and gave at its last run (PhysicsWorld::Impl::World).
    btTransform keptMotion, keptPose;
    btVector3 keptLinear{0, 0, 0}, keptAngular{0, 0, 0};
    float keptDt = -1;
    bool keptStill = false; // it had not moved at that run
};

} // namespace detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Knows which step it is dispatching, for the near callback.
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        uint64_t step = 0;
        void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                       btDispatcher* d) override;
    };
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Bullet's world, with the kinematic bodies' velocity save and the bounds refresh of objects
    // that did not move skipped where they would give what they gave last time.
    struct World : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        Impl* impl = nullptr;
        void saveKinematicState(btScalar dt) override;
        void updateAabbs() override;
        // What the bounds refresh last gave each object, by its place in Bullet's list.
        struct KeptBounds {
            int proxy = -1; // the broadphase entry's unique id (new with every add)
            const btCollisionShape* shape = nullptr;
            btTransform pose;
            btVector3 min, max;
            btScalar threshold = 0;
        };
        std::vector<KeptBounds> keptBounds;
    };
    World world{&dispatcher, &broadphase, &solver, &config};
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } filter;

    std::vector<std::unique_ptr<detail::ColliderRec>> colliders;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies;
    PhysicsStats stats;
    float fixedDt = 0.02f;
    bool stepping = false;
    bool unloading = false;

    // Touching pairs, sorted by key.
    struct Pair {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool entered = false;                // its enter has been handled
        bool heardA = false, heardB = false; // each side heard the enter (so it hears the exit)
    };
    std::vector<Pair> pairs;
    struct Touch {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
        Vec3 point, normalOnB;
    };
    std::vector<Touch> touches; // scratch of the step
    // The step's touches in Bullet's order, their keys as of the step before, and the places that
    // sorting those keys gave (kept while Bullet gives the same keys in the same order).
    std::vector<Touch> rawTouches;
    std::vector<uint64_t> rawKeys;
    std::vector<uint32_t> touchOrder;
    // The step gives the keys of the step before, and the pairs stand as that step's merge left
    // them with no enter in it: touches, pairs and stays are all as they were (see sortTouches).
    bool touchesKept = false;
    uint64_t editsAtMerge = UINT64_MAX;
    bool mergeEntered = true;
    std::vector<Pair> scratchPairs;
    std::vector<Pair> scratchExits; // of the step, as updatePairs finds them
    std::vector<uint64_t> scratchEnters;
    std::vector<std::pair<uint64_t, size_t>> scratchStays; // key and place in pairs
    uint64_t pairsEdits = 0; // bumped whenever pairs is changed, so places in it stay good until then

    // The transforms the step looks at, so that it re-places only what moved. Rebuilt before the
    // next step whenever a collider or body comes or goes, an object in it is destroyed, or an
    // object changes parent. Comparing local poses as bytes, not floats, is cheaper, and a -0 that
    // compares unequal only costs a re-place.
    std::vector<detail::Watch> watches;
    std::vector<int> watchOfHandle;  // watch entry by object handle index, -1 when not watched
    std::vector<int> movedColliders; // of this step, by index in colliders, in that order
    bool watchesStale = true;
    uint64_t watchedHierarchy = 0;
    int watchOf(const Transform& t);
    void rebuildWatches();
    void refreshWatches();
    bool moved(int watch) const { return watch < 0 || watches[size_t(watch)].moved; }

    // Reused query objects (no allocation per query).
    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;
    // Tests: rays and sphere casts walk Bullet's broadphase in its own order and sweeps go through
    // Bullet's narrow phase only, the reference the quicker paths are checked against.
    bool referenceQueries = false;

    // Membership.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void relinkBody(detail::BodyRec& br);
    void linkOwn(detail::ColliderRec& r);
    void unlinkOwn(detail::ColliderRec& r);
    void placeOwn(detail::ColliderRec& r, const Vec3& pos, const Quat& rot);
    void applyBodySettings(detail::BodyRec& br);
    void refreshCollider(Collider& c);
    const void* moverOf(const Collider& c, detail::BodyRec* body) const;
    detail::BodyRec* bodyFor(const SceneObject& o) const;

    // Stepping.
    void syncBefore();
    void syncBodyPose(detail::BodyRec& br);
    void writeBack();
    void collectTouches();
    void sortTouches();
    void updatePairs();
    void mergeTouches(std::vector<Pair>& exits, std::vector<uint64_t>& enters,
                      std::vector<std::pair<uint64_t, size_t>>& stays);
    static bool stopsHearingStays(Collider& c);
    void dropPairsOf(Collider& c);
    Pair* findPair(uint64_t key);
    void sendExit(const Pair& p);

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
    static void dispatchTrigger(int kind, Collider& self, Collider& other);
    static void dispatchCollision(Collider& self, Collider& other, const Vec3& point, const Vec3& normal);

    bool passes(const btCollisionObject* o, uint32_t mask, QueryTriggers t) const;
};

// The collider record of a Bullet object, or null.
inline detail::ColliderRec* recOf(const btCollisionObject* o) {
    return o ? static_cast<detail::ColliderRec*>(o->getUserPointer()) : nullptr;
}

// Pose of an object as Bullet sees it (centre offset applied).
btTransform poseOf(const Vec3& pos, const Quat& rot, const Vec3& offset);

// The world of the current engine, or nullptr when there is none (components going away after
// their world, e.g. while the engine itself is torn down).
inline PhysicsWorld::Impl* worldOrNull() {
    Engine* e = Engine::currentOrNull();
    PhysicsWorld* w = e ? e->findModule<PhysicsWorld>() : nullptr;
    return w ? &w->impl() : nullptr;
}

} // namespace hb
