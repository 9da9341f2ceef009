#include "engine/physics/physics_internal.h"

#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace hb {

using detail::BodyRec;
using detail::ColliderRec;

namespace {

// Contacts closer than this count as touching (Bullet keeps points up to its breaking threshold).
constexpr float kTouchDistance = 0.01f;

uint64_t pairKey(const Collider* a, const Collider* b) {
    uint64_t x = a->handle().index, y = b->handle().index;
    return x < y ? (x << 32 | y) : (y << 32 | x);
}

bool samePose(const Vec3& p, const Quat& q, const Vec3& lp, const Quat& lq, float eps) {
    const Vec3 d = p - lp;
    if (std::fabs(d.x) > eps || std::fabs(d.y) > eps || std::fabs(d.z) > eps) return false;
    return std::fabs(glm::dot(q, lq)) >= 1.0f - eps * 0.1f;
}

// Damping per Bullet's (1 - d)^dt law that gives the 1 / (1 + drag·dt) shrink per step.
float bulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

Handle lastComponent(const SceneObject* o) {
    return o && !o->components().empty() ? o->components().back()->handle() : Handle{};
}

// Whether COLLIDER was found deaf to stays (PhysicsWorld::Impl::stopsHearingStays) and nothing that
// answer rests on has changed since.
inline bool knownDeafToStays(const Collider& collider) {
    const ColliderRec* r = collider.link_.rec;
    return r && r->deafAt == detail::carrierVersion && r->deafHierarchy == SceneObject::hierarchyVersion() &&
           lastComponent(&collider.object()) == r->deafOwnLast &&
           lastComponent(r->carrier) == r->deafCarrierLast;
}

Quat objectRotation(const ColliderRec& r) {
    // The controller stays upright whatever its object's rotation.
    return r.controller ? Quat(1, 0, 0, 0) : r.collider->transform().rotation();
}

} // namespace

btTransform poseOf(const Vec3& pos, const Quat& rot, const Vec3& offset) {
    btTransform t;
    t.setOrigin(toBt(pos + rot * offset));
    t.setRotation(toBt(rot));
    return t;
}

btCollisionObject* detail::ColliderRec::object() const {
    if (own) return own.get();
    return body && body->primary == this ? body->rb.get() : nullptr;
}

bool detail::ColliderRec::isDynamic() const {
    return body && body->primary == this && !body->kinematic;
}

// Hit helpers ------------------------------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
SceneObject* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
SceneObject& Collision::object() const {
    return collider->object();
}
const std::string& Collision::tag() const {
    return collider->object().tag();
}
int Collision::layer() const {
    return collider->object().layer();
}
Rigidbody* ControllerHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
SceneObject& ControllerHit::object() const {
    return collider->object();
}

// Impl -------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only active bodies need their bounds refreshed; moved static colliders are refreshed by hand.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&Impl::nearCallback);
    world.impl = this;
    queryObject.setCollisionShape(&querySphere);
}

PhysicsWorld::Impl::~Impl() {
    // Whatever is still linked (a component outliving the world) forgets the world.
    for (auto& r : colliders) {
        if (r->own && r->inWorld) world.removeCollisionObject(r->own.get());
        r->collider->link_.rec = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->rb.get());
        b->body->link_.rec = nullptr;
    }
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    const ColliderRec* ra = recOf(static_cast<btCollisionObject*>(a->m_clientObject));
    const ColliderRec* rb = recOf(static_cast<btCollisionObject*>(b->m_clientObject));
    if (!ra || !rb) return false;
    if (ra->mover && ra->mover == rb->mover) return false; // parts of one character or body
    if (ra->collider->isTrigger || rb->collider->isTrigger) return true;
    return ra->isDynamic() || rb->isDynamic();
}

namespace {

// Whether the Bullet object of PROXY may stand elsewhere than when the step before looked at it.
// Awake dynamic bodies always count as moving; anything Bullet does not know as ours does too.
bool movedSinceLastStep(const btBroadphaseProxy* proxy, uint64_t step) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    ColliderRec* r = recOf(o);
    if (!r || r->object() != o) return true;
    if (r->seenStep == step) return r->seenMoved;
    const btTransform& t = o->getWorldTransform();
    const bool moved = r->seenStep + 1 != step || std::memcmp(&t, &r->seenPose, sizeof t) != 0 ||
                       (r->isDynamic() && o->isActive());
    r->seenPose = t;
    r->seenStep = step;
    r->seenMoved = moved;
    return moved;
}

} // namespace

// A pair whose two objects stand where they stood at the last step keeps the contacts it found
// then: the same two poses give the same contacts again. This spares the box-box contact search
// for trigger volumes that sit still against walls, floors and each other, which is most of the
// pairs in a house. Bullet looks at every pair each step in which either side is awake, and
// kinematic objects never sleep, so a pair skipped here was looked at in the step before with
// these same poses (or is skipped by Bullet itself: two sleepers); a new pair is always looked at.
void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
    const uint64_t step = static_cast<Dispatcher&>(d).step;
    const bool moved0 = movedSinceLastStep(pair.m_pProxy0, step);
    const bool moved1 = movedSinceLastStep(pair.m_pProxy1, step); // both: each keeps its pose up to date
    if (pair.m_algorithm && !moved0 && !moved1) return;
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Bullet's own walk over the pairs (the pair cache's walk with a callback object that calls the
// near callback, pair by pair in the cache's order), without the two calls through pointers per pair.
void PhysicsWorld::Impl::Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache,
                                                               const btDispatcherInfo& info,
                                                               btDispatcher* d) {
    if (info.m_deterministicOverlappingPairs || getNearCallback() != &Impl::nearCallback) {
        btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, d);
        return;
    }
    btBroadphasePairArray& all = cache->getOverlappingPairArray();
    for (int i = 0; i < all.size(); ++i)
        nearCallback(all[i], *this, info);
}

template <class T>
static bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Bullet's own save (the pose from the motion state, and the velocity from the pose before)
// walks every object of the world and redoes the velocity of every kinematic body; a door leaf
// at rest gets the same numbers each time. A body is skipped when everything the save reads is
// as it was at its last run and it had not moved then, so that the run would give the same
// numbers again. The bodies are independent of each other, so their order does not matter.
void PhysicsWorld::Impl::World::saveKinematicState(btScalar dt) {
    for (auto& up : impl->bodies) {
        BodyRec& br = *up;
        if (!br.inWorld) continue;
        btRigidBody& rb = *br.rb;
        if (rb.getActivationState() == ISLAND_SLEEPING || !rb.isKinematicObject()) continue;
        const btTransform& pose = rb.getWorldTransform();
        if (br.keptStill && dt == br.keptDt && sameBytes(br.motion->m_graphicsWorldTrans, br.keptMotion) &&
            sameBytes(pose, br.keptPose) && sameBytes(rb.getInterpolationWorldTransform(), br.keptPose) &&
            sameBytes(rb.getLinearVelocity(), br.keptLinear) &&
            sameBytes(rb.getInterpolationLinearVelocity(), br.keptLinear) &&
            sameBytes(rb.getAngularVelocity(), br.keptAngular) &&
            sameBytes(rb.getInterpolationAngularVelocity(), br.keptAngular))
            continue;
        const btTransform before = rb.getInterpolationWorldTransform();
        rb.saveKinematicState(dt);
        br.keptMotion = br.motion->m_graphicsWorldTrans;
        br.keptPose = rb.getWorldTransform();
        br.keptLinear = rb.getLinearVelocity();
        br.keptAngular = rb.getAngularVelocity();
        br.keptDt = dt;
        br.keptStill = sameBytes(before, br.keptPose);
    }
}

// Bullet refreshes the bounds of every awake object each step, and kinematic objects (door
// leaves, the characters' parts) never sleep, though most of them stand still. For one that
// stands where it stood at its last refresh, with the same shape, the refresh would give the
// bounds its broadphase entry already has; the broadphase then only files the entry under the
// current stage, so that it stays in the tree of moving entries (its tree node already holds
// the bounds, so nothing is re-inserted and no pair is looked for). That filing is all that is
// done here, in the same order, so the broadphase ends up exactly as after Bullet's own walk.
// Dynamic bodies and anything changed since always take Bullet's refresh.
void PhysicsWorld::Impl::World::updateAabbs() {
    auto& bp = static_cast<btDbvtBroadphase&>(*getBroadphase());
    const int n = m_collisionObjects.size();
    if (keptBounds.size() < size_t(n)) keptBounds.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        KeptBounds& k = keptBounds[size_t(i)];
        if (o->isStaticOrKinematicObject() && k.proxy == proxy->m_uniqueId &&
            k.shape == o->getCollisionShape() && k.threshold == gContactBreakingThreshold &&
            proxy->stage != btDbvtBroadphase::STAGECOUNT && sameBytes(k.pose, o->getWorldTransform()) &&
            sameBytes(k.min, proxy->m_aabbMin) && sameBytes(k.max, proxy->m_aabbMax) &&
            proxy->leaf->volume.Contain(btDbvtVolume::FromMM(k.min, k.max))) {
            // What btDbvtBroadphase::setAabb does with bounds its tree node contains.
            ++bp.m_updates_call;
            btDbvtProxy*& from = bp.m_stageRoots[proxy->stage];
            if (proxy->links[0])
                proxy->links[0]->links[1] = proxy->links[1];
            else
                from = proxy->links[1];
            if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
            btDbvtProxy*& to = bp.m_stageRoots[bp.m_stageCurrent];
            proxy->stage = bp.m_stageCurrent;
            proxy->links[0] = nullptr;
            proxy->links[1] = to;
            if (to) to->links[0] = proxy;
            to = proxy;
            continue;
        }
        updateSingleAabb(o);
        k.proxy = proxy->m_uniqueId;
        k.shape = o->getCollisionShape();
        k.threshold = gContactBreakingThreshold;
        k.pose = o->getWorldTransform();
        k.min = proxy->m_aabbMin;
        k.max = proxy->m_aabbMax;
    }
}

detail::BodyRec* PhysicsWorld::Impl::bodyFor(const SceneObject& o) const {
    Rigidbody* b = o.getComponent<Rigidbody>();
    return b ? b->link_.rec : nullptr;
}

const void* PhysicsWorld::Impl::moverOf(const Collider& c, BodyRec* body) const {
    if (body) return body;
    if (c.kind() == ColliderKind::Controller) return c.link_.rec;
    for (const SceneObject* o = &c.object(); o; o = o->parent()) {
        if (BodyRec* br = bodyFor(*o)) return br;
        for (auto& comp : o->components())
            if (auto* cc = dynamic_cast<CharacterController*>(comp.get()); cc && cc != &c && cc->link_.rec)
                return cc->link_.rec;
    }
    return nullptr;
}

void PhysicsWorld::Impl::placeOwn(ColliderRec& r, const Vec3& pos, const Quat& rot) {
    r.lastPos = pos;
    r.lastRot = rot;
    r.own->setWorldTransform(poseOf(pos, rot, r.offset));
    r.own->setInterpolationWorldTransform(r.own->getWorldTransform());
    if (r.inWorld) world.updateSingleAabb(r.own.get());
}

void PhysicsWorld::Impl::linkOwn(ColliderRec& r) {
    if (!r.own) r.own = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r.own;
    o.setCollisionShape(r.shape.get());
    o.setUserPointer(&r);
    int flags = 0;
    if (r.mover) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Asleep, so Bullet does not refresh its bounds every step; placeOwn does when it moves.
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ISLAND_SLEEPING);
    }
    if (r.collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(r.collider->friction);
    o.setRestitution(r.collider->bounciness);
    const SceneObject& so = r.collider->object();
    placeOwn(r, so.transform.position(), objectRotation(r));
    const int group = r.mover ? detail::kGroupMoving : detail::kGroupStatic;
    const int mask = r.mover ? (detail::kGroupMoving | detail::kGroupStatic) : detail::kGroupMoving;
    world.addCollisionObject(&o, group, mask);
    r.inWorld = true;
}

void PhysicsWorld::Impl::unlinkOwn(ColliderRec& r) {
    if (r.own && r.inWorld) world.removeCollisionObject(r.own.get());
    r.inWorld = false;
}

void PhysicsWorld::Impl::applyBodySettings(BodyRec& br) {
    Rigidbody& b = *br.body;
    btRigidBody& rb = *br.rb;
    const bool kin = b.isKinematic;
    const float m = kin ? 0.0f : std::max(b.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (m > 0) {
        if (br.primary)
            br.primary->shape->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(m, m, m);
    }
    rb.setMassProps(m, inertia);
    rb.updateInertiaTensor();
    rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!br.primary || br.primary->collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    if (kin) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    rb.setFlags(b.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(b.useGravity && !kin ? world.getGravity() : btVector3(0, 0, 0));
    rb.setDamping(bulletDamping(b.drag, fixedDt), bulletDamping(b.angularDrag, fixedDt));
    if (br.primary) {
        rb.setFriction(br.primary->collider->friction);
        rb.setRestitution(br.primary->collider->bounciness);
        // Small fast bodies (a thrown box) must not pass through thin walls between two steps.
        btVector3 c;
        btScalar radius = 0;
        br.primary->shape->getBoundingSphere(c, radius);
        rb.setCcdMotionThreshold(radius * 0.5f);
        rb.setCcdSweptSphereRadius(radius * 0.4f);
    }
    br.kinematic = kin;
    br.mass = b.mass;
    br.drag = b.drag;
    br.angularDrag = b.angularDrag;
    br.gravity = b.useGravity;
    br.freeze = b.freezeRotation;
}

void PhysicsWorld::Impl::relinkBody(BodyRec& br) {
    Vec3 vel = br.body->storedVelocity_, ang = br.body->storedAngular_;
    if (br.inWorld) {
        // A kinematic body's velocity is only how its transform moved; it does not carry over.
        vel = br.kinematic ? Vec3(0) : fromBt(br.rb->getLinearVelocity());
        ang = br.kinematic ? Vec3(0) : fromBt(br.rb->getAngularVelocity());
        world.removeRigidBody(br.rb.get());
        br.inWorld = false;
    }
    SceneObject& so = br.body->object();
    std::vector<Collider*> cs;
    so.getComponents<Collider>(cs);
    std::erase_if(cs, [](Collider* c) { return !c->link_.rec || c->kind() == ColliderKind::Controller; });
    ColliderRec* primary = nullptr;
    for (Collider* c : cs)
        if (!primary && !c->isTrigger) primary = c->link_.rec;
    if (!primary && !cs.empty()) primary = cs.front()->link_.rec;
    for (Collider* c : cs) {
        ColliderRec& r = *c->link_.rec;
        unlinkOwn(r);
        r.body = &br;
        r.mover = &br;
        if (&r == primary) r.own.reset();
    }
    br.primary = primary;
    btCollisionShape* shape = primary ? primary->shape.get() : br.empty.get();
    const Vec3 pos = so.transform.position();
    const Quat rot = so.transform.rotation();
    const btTransform pose = poseOf(pos, rot, primary ? primary->offset : Vec3(0));
    if (!br.rb) {
        br.motion = std::make_unique<btDefaultMotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(1, br.motion.get(), shape);
        br.rb = std::make_unique<btRigidBody>(info);
    } else {
        br.rb->setCollisionShape(shape);
        br.motion->setWorldTransform(pose);
    }
    br.rb->setUserPointer(primary);
    br.rb->setWorldTransform(pose);
    br.rb->setInterpolationWorldTransform(pose);
    applyBodySettings(br);
    br.lastPos = pos;
    br.lastRot = rot;
    world.addRigidBody(br.rb.get(), detail::kGroupMoving, detail::kGroupMoving | detail::kGroupStatic);
    br.inWorld = true;
    if (!br.kinematic) {
        br.rb->setLinearVelocity(toBt(vel));
        br.rb->setAngularVelocity(toBt(ang));
    }
    for (Collider* c : cs)
        if (c->link_.rec != primary) linkOwn(*c->link_.rec);
}

// Colliders below a body or controller move with it; when one comes or goes, they change kind.
static void relinkSubtree(PhysicsWorld::Impl& w, SceneObject& root) {
    std::vector<Collider*> cs;
    root.getComponentsInChildren<Collider>(cs, true);
    for (Collider* c : cs) {
        ColliderRec* r = c->link_.rec;
        if (!r || r->controller || r->body) continue;
        const void* m = w.moverOf(*c, nullptr);
        if (m == r->mover) continue;
        w.unlinkOwn(*r);
        r->mover = m;
        w.linkOwn(*r);
    }
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    watchesStale = true;
    HB_ASSERT_MSG(!stepping, "the physics world cannot change while Bullet steps it");
    if (c.link_.rec) return;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->controller = c.kind() == ColliderKind::Controller;
    const Vec3 s = r->controller ? Vec3(1) : glm::abs(c.transform().lossyScale());
    r->shape.reset(c.createShape(s));
    if (!r->shape) {
        logWarning("Collider on '{}' has no usable shape; it stays out of the physics world",
                   c.object().path());
        return;
    }
    if (r->controller) {
        // The character sweeps its own capsule, but stands in the world with its skin on, so
        // bodies it walks up to touch it (and hear a collision) while the sweeps keep the gap.
        auto* cap = static_cast<btCapsuleShape*>(r->shape.get());
        const auto& cc = static_cast<const CharacterController&>(c);
        const float skin = std::isfinite(cc.skinWidth) ? std::max(0.0f, cc.skinWidth) : 0.0f;
        r->sweep = std::move(r->shape);
        r->shape = std::make_unique<btCapsuleShape>(cap->getRadius() + skin, 2 * cap->getHalfHeight());
    }
    r->offset = c.center * s;
    ColliderRec& rec = *r;
    c.link_.rec = r.get();
    colliders.push_back(std::move(r));
    ++stats.colliders;
    if (BodyRec* br = rec.controller ? nullptr : bodyFor(c.object())) {
        relinkBody(*br);
    } else {
        rec.mover = moverOf(c, nullptr);
        linkOwn(rec);
    }
    if (rec.controller) relinkSubtree(*this, c.object());
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    watchesStale = true;
    HB_ASSERT_MSG(!stepping, "the physics world cannot change while Bullet steps it");
    ColliderRec* r = c.link_.rec;
    if (!r) return;
    unlinkOwn(*r);
    BodyRec* br = r->body;
    const bool wasPrimary = br && br->primary == r;
    c.link_.rec = nullptr;
    if (wasPrimary) {
        br->primary = nullptr;
        relinkBody(*br); // takes another collider, or none, before this shape goes
    }
    const bool wasController = r->controller;
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == r; });
    if (it != colliders.end()) {
        std::swap(*it, colliders.back());
        colliders.pop_back();
    }
    --stats.colliders;
    if (wasController) relinkSubtree(*this, c.object());
    dropPairsOf(c);
}

void PhysicsWorld::Impl::addBody(Rigidbody& b) {
    watchesStale = true;
    HB_ASSERT_MSG(!stepping, "the physics world cannot change while Bullet steps it");
    if (b.link_.rec) return;
    auto br = std::make_unique<BodyRec>();
    br->body = &b;
    br->empty = std::make_unique<btEmptyShape>();
    BodyRec& rec = *br;
    b.link_.rec = br.get();
    bodies.push_back(std::move(br));
    ++stats.bodies;
    relinkBody(rec);
    relinkSubtree(*this, b.object());
}

void PhysicsWorld::Impl::removeBody(Rigidbody& b) {
    watchesStale = true;
    HB_ASSERT_MSG(!stepping, "the physics world cannot change while Bullet steps it");
    BodyRec* br = b.link_.rec;
    if (!br) return;
    if (br->inWorld) {
        b.storedVelocity_ = fromBt(br->rb->getLinearVelocity());
        b.storedAngular_ = fromBt(br->rb->getAngularVelocity());
        world.removeRigidBody(br->rb.get());
        br->inWorld = false;
    }
    b.link_.rec = nullptr;
    for (auto& r : colliders)
        if (r->body == br) {
            unlinkOwn(*r);
            r->body = nullptr;
            r->mover = moverOf(*r->collider, nullptr);
            linkOwn(*r);
        }
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == br; });
    if (it != bodies.end()) {
        std::swap(*it, bodies.back());
        bodies.pop_back();
    }
    --stats.bodies;
    relinkSubtree(*this, b.object());
}

void PhysicsWorld::Impl::refreshCollider(Collider& c) {
    if (!c.link_.rec) return;
    // Keep touching pairs alive across the rebuild: only a real separation ends them.
    std::vector<Pair> keep;
    for (auto& p : pairs)
        if (p.a == &c || p.b == &c) keep.push_back(p);
    std::erase_if(pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    ++pairsEdits;
    removeCollider(c);
    addCollider(c);
    if (!c.link_.rec) { // the new fields make no shape: it has left the world
        if (!unloading)
            for (auto& p : keep)
                sendExit(p);
        return;
    }
    pairs.insert(pairs.end(), keep.begin(), keep.end());
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    ++pairsEdits;
}

// Transform watch --------------------------------------------------------------------------------

int PhysicsWorld::Impl::watchOf(const Transform& t) {
    const uint32_t slot = t.object().handle().index;
    if (slot < watchOfHandle.size() && watchOfHandle[slot] >= 0) return watchOfHandle[slot];
    const SceneObject* p = t.object().parent();
    const int parent = p ? watchOf(p->transform) : -1; // parents first
    if (slot >= watchOfHandle.size()) watchOfHandle.resize(slot + 1, -1);
    detail::Watch w;
    w.transform = &t;
    w.slot = slot;
    w.parent = parent;
    watches.push_back(w);
    return watchOfHandle[slot] = int(watches.size() - 1);
}

void PhysicsWorld::Impl::rebuildWatches() {
    for (const detail::Watch& w : watches)
        watchOfHandle[w.slot] = -1;
    watches.clear();
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec& r = *colliders[i];
        r.watch = watchOf(r.collider->transform());
        detail::Watch& w = watches[size_t(r.watch)];
        r.nextOnWatch = w.firstCollider;
        w.firstCollider = int(i);
    }
    for (auto& b : bodies)
        b->watch = watchOf(b->body->transform());
    if (!watches.empty()) {
        const Transform& t = *watches.front().transform;
        const auto at = [&](const void* p) {
            return static_cast<const char*>(p) -
                   static_cast<const char*>(static_cast<const void*>(&t.localPosition));
        };
        HB_ASSERT_MSG(at(&t.localRotation) == sizeof(Vec3) &&
                          at(&t.localScale) == sizeof(Vec3) + sizeof(Quat),
                      "the transform watch reads a local pose as one block");
    }
    watchesStale = false;
    watchedHierarchy = SceneObject::hierarchyVersion();
}

void PhysicsWorld::Impl::refreshWatches() {
    if (watchesStale || watchedHierarchy != SceneObject::hierarchyVersion()) rebuildWatches();
    movedColliders.clear();
    for (detail::Watch& w : watches) {
        const unsigned char* pose = detail::Watch::poseOf(*w.transform);
        const bool self = !w.seen || std::memcmp(pose, w.pose, detail::Watch::kPoseBytes) != 0;
        if (self) {
            w.seen = true;
            std::memcpy(w.pose, pose, detail::Watch::kPoseBytes);
        }
        w.moved = self || (w.parent >= 0 && watches[size_t(w.parent)].moved);
        if (w.moved)
            for (int c = w.firstCollider; c >= 0; c = colliders[size_t(c)]->nextOnWatch)
                movedColliders.push_back(c);
    }
    // In the order of the list, as a walk over all of them would have re-placed them.
    std::sort(movedColliders.begin(), movedColliders.end());
}

void PhysicsWorld::objectDestroyed(SceneObject& o) {
    Impl& w = *impl_;
    const uint32_t slot = o.handle().index;
    if (slot < w.watchOfHandle.size() && w.watchOfHandle[slot] >= 0) w.watchesStale = true;
}

// Stepping ---------------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncBefore() {
    refreshWatches();
    for (int i : movedColliders) { // walls and furniture are usually not among them
        ColliderRec& r = *colliders[size_t(i)];
        if (!r.own || !r.inWorld) continue;
        const Transform& t = r.collider->transform();
        const Vec3 p = t.position();
        const Quat q = objectRotation(r);
        if (p != r.lastPos || q != r.lastRot) placeOwn(r, p, q);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& br = *bodies[i];
        if (!br.inWorld) continue;
        Rigidbody& b = *br.body;
        if (b.isKinematic != br.kinematic) {
            relinkBody(br);
        } else if (b.mass != br.mass || b.drag != br.drag || b.angularDrag != br.angularDrag ||
                   b.useGravity != br.gravity || b.freezeRotation != br.freeze) {
            applyBodySettings(br);
        }
        if (moved(br.watch)) syncBodyPose(br);
        if (!br.kinematic) {
            if (b.pendingForce_ != Vec3(0)) {
                br.rb->applyCentralForce(toBt(b.pendingForce_));
                br.rb->activate(true);
            }
            if (b.pendingDeltaV_ != Vec3(0)) {
                br.rb->setLinearVelocity(br.rb->getLinearVelocity() + toBt(b.pendingDeltaV_));
                br.rb->activate(true);
            }
        }
        b.pendingForce_ = Vec3(0);
        b.pendingDeltaV_ = Vec3(0);
    }
}

// The body follows its object when something other than the physics step moved it (a body's own
// moves come back through writeBack, which keeps lastPos, so they do not count).
void PhysicsWorld::Impl::syncBodyPose(BodyRec& br) {
    {
        const Transform& t = br.body->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        const Vec3 off = br.primary ? br.primary->offset : Vec3(0);
        if (br.kinematic) {
            if (p != br.lastPos || q != br.lastRot) {
                br.motion->setWorldTransform(poseOf(p, q, off));
                br.lastPos = p;
                br.lastRot = q;
            }
        } else {
            if (!samePose(p, q, br.lastPos, br.lastRot, 1e-4f)) {
                // Game code moved the object: the body jumps there.
                const btTransform pose = poseOf(p, q, off);
                br.rb->setWorldTransform(pose);
                br.rb->setInterpolationWorldTransform(pose);
                br.motion->setWorldTransform(pose);
                br.rb->activate(true);
                br.lastPos = p;
                br.lastRot = q;
            }
        }
    }
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& up : bodies) {
        BodyRec& br = *up;
        if (!br.inWorld || br.kinematic || !br.rb->isActive()) continue;
        const btTransform& t = br.rb->getWorldTransform();
        const Quat q = fromBt(t.getRotation());
        const Vec3 off = br.primary ? br.primary->offset : Vec3(0);
        const Vec3 p = fromBt(t.getOrigin()) - q * off;
        Transform& tr = br.body->transform();
        tr.setPosition(p);
        tr.setRotation(q);
        br.lastPos = tr.position();
        br.lastRot = tr.rotation();
    }
}

void PhysicsWorld::Impl::collectTouches() {
    std::vector<Touch>& touches = rawTouches; // in Bullet's order here, sorted at the end
    touches.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int nc = m->getNumContacts();
        if (nc == 0) continue;
        int best = 0;
        for (int j = 1; j < nc; ++j)
            if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
        const btManifoldPoint& cp = m->getContactPoint(best);
        if (cp.getDistance() >= kTouchDistance) continue;
        ColliderRec* ra = recOf(m->getBody0());
        ColliderRec* rb = recOf(m->getBody1());
        if (!ra || !rb || !ra->collider || !rb->collider) continue;
        const bool trigger = ra->collider->isTrigger || rb->collider->isTrigger;
        if (!trigger && !ra->isDynamic() && !rb->isDynamic()) continue;
        Collider* a = ra->collider;
        Collider* b = rb->collider;
        Vec3 nrm = fromBt(cp.m_normalWorldOnB); // on B, towards A
        Vec3 pt = fromBt(cp.getPositionWorldOnB());
        if (b->handle().index < a->handle().index) {
            std::swap(a, b);
            nrm = -nrm;
        }
        touches.push_back({pairKey(a, b), a, b, trigger, pt, nrm});
    }
    sortTouches();
}

// The touches by key, one per pair (the first of a key in sorted order). std::sort's moves
// follow only from how the keys compare, so sorting the places by the same keys gives the same
// order as sorting the touches; and the same keys in the same order give that order again, which
// is what Bullet gives while the same pairs touch.
void PhysicsWorld::Impl::sortTouches() {
    const size_t n = rawTouches.size();
    bool same = rawKeys.size() == n;
    for (size_t i = 0; same && i < n; ++i)
        same = rawKeys[i] == rawTouches[i].key;
    if (!same) {
        rawKeys.resize(n);
        touchOrder.resize(n);
        for (size_t i = 0; i < n; ++i) {
            rawKeys[i] = rawTouches[i].key;
            touchOrder[i] = uint32_t(i);
        }
        std::sort(touchOrder.begin(), touchOrder.end(),
                  [&](uint32_t x, uint32_t y) { return rawKeys[x] < rawKeys[y]; });
        touchOrder.erase(std::unique(touchOrder.begin(), touchOrder.end(),
                                     [&](uint32_t x, uint32_t y) { return rawKeys[x] == rawKeys[y]; }),
                         touchOrder.end());
    }
    // With the keys of the step before, and the pairs as that step's merge made them (exactly
    // the touches' keys) with no enter since, this step has no enter either: the sorted touches'
    // points are read only for enters, so the last sorted list (same keys) stands.
    touchesKept = same && pairsEdits == editsAtMerge && !mergeEntered;
    if (touchesKept) return;
    touches.resize(touchOrder.size());
    for (size_t i = 0; i < touchOrder.size(); ++i)
        touches[i] = rawTouches[touchOrder[i]];
}

PhysicsWorld::Impl::Pair* PhysicsWorld::Impl::findPair(uint64_t key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

void PhysicsWorld::Impl::updatePairs() {
    // The lists keep their room from step to step; they are taken out while the hooks run.
    std::vector<Pair> exits;
    std::vector<uint64_t> enters;
    std::vector<std::pair<uint64_t, size_t>> stays;
    exits.swap(scratchExits);
    enters.swap(scratchEnters);
    stays.swap(scratchStays);
    exits.clear();
    enters.clear();
    if (!touchesKept) { // else the stays of the step before stand: no pair or flag changed since
        stays.clear();
        mergeTouches(exits, enters, stays);
    }
    const uint64_t edits = ++pairsEdits;
    editsAtMerge = edits;
    mergeEntered = !enters.empty();
    stats.pairs = int(pairs.size());

    // Hooks may hide, show or destroy anything; each event re-checks that its pair still stands.
    for (const Pair& p : exits)
        sendExit(p);
    for (uint64_t key : enters) {
        Pair* p = findPair(key);
        if (!p || p->entered) continue;
        p->entered = true;
        Collider* a = p->a;
        Collider* b = p->b;
        if (p->trigger) {
            ++stats.triggerEnters;
            p->heardA = true;
            dispatchTrigger(0, *a, *b);
            if (Pair* q = findPair(key)) {
                q->heardB = true;
                dispatchTrigger(0, *b, *a);
            }
        } else {
            ++stats.collisionEnters;
            auto t = std::lower_bound(touches.begin(), touches.end(), key,
                                      [](const Touch& x, uint64_t k) { return x.key < k; });
            const Vec3 pt = t != touches.end() ? t->point : Vec3(0);
            const Vec3 nB = t != touches.end() ? t->normalOnB : Vec3(0, 1, 0);
            dispatchCollision(*a, *b, pt, nB);
            if (findPair(key)) dispatchCollision(*b, *a, pt, -nB);
        }
    }
    // Until a hook changes the pairs, each stay still sits where the merge put it. A side nobody
    // on which would hear the stay is passed over before the dispatch (it would send nothing).
    for (const auto& [key, at] : stays) {
        Pair* p = pairsEdits == edits ? &pairs[at] : findPair(key);
        if (!p || !p->entered) continue;
        Collider* a = p->a;
        Collider* b = p->b;
        const bool toB = p->heardB;
        if (p->heardA && !knownDeafToStays(*a) && !stopsHearingStays(*a)) dispatchTrigger(1, *a, *b);
        if (toB && (pairsEdits == edits || findPair(key)) && !knownDeafToStays(*b) && !stopsHearingStays(*b))
            dispatchTrigger(1, *b, *a);
    }
    exits.swap(scratchExits);
    enters.swap(scratchEnters);
    stays.swap(scratchStays);
}

// The step's touches against the pairs of the step before: pairs that no longer touch go to
// EXITS, new ones to ENTERS, entered trigger pairs that still touch to STAYS.
void PhysicsWorld::Impl::mergeTouches(std::vector<Pair>& exits, std::vector<uint64_t>& enters,
                                      std::vector<std::pair<uint64_t, size_t>>& stays) {
    // Most steps touch exactly what the step before touched: the pairs stand as they are.
    if (pairs.size() == touches.size()) {
        size_t i = 0;
        while (i < pairs.size() && pairs[i].key == touches[i].key) {
            if (pairs[i].trigger && pairs[i].entered) stays.emplace_back(pairs[i].key, i);
            ++i;
        }
        if (i == pairs.size()) return;
        stays.clear();
    }
    scratchPairs.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < touches.size()) {
        if (j == touches.size() || (i < pairs.size() && pairs[i].key < touches[j].key)) {
            exits.push_back(pairs[i]);
            ++i;
        } else if (i == pairs.size() || touches[j].key < pairs[i].key) {
            const Touch& t = touches[j];
            scratchPairs.push_back({t.key, t.a, t.b, t.trigger, false});
            enters.push_back(t.key);
            ++j;
        } else {
            if (pairs[i].trigger && pairs[i].entered) stays.emplace_back(pairs[i].key, scratchPairs.size());
            scratchPairs.push_back(pairs[i]);
            ++i;
            ++j;
        }
    }
    pairs.swap(scratchPairs);
}

void PhysicsWorld::Impl::sendExit(const Pair& p) {
    if (!p.trigger || !p.entered) return;
    ++stats.triggerExits;
    if (p.heardA) dispatchTrigger(2, *p.a, *p.b);
    if (p.heardB) dispatchTrigger(2, *p.b, *p.a);
}

void PhysicsWorld::Impl::dropPairsOf(Collider& c) {
    std::vector<Pair> gone;
    for (const Pair& p : pairs)
        if (p.a == &c || p.b == &c) gone.push_back(p);
    if (gone.empty()) return;
    std::erase_if(pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    ++pairsEdits;
    stats.pairs = int(pairs.size());
    if (unloading) return; // the whole scene goes; nobody is left to hear it
    for (const Pair& p : gone)
        sendExit(p);
}

namespace {

// The nearest object above OWN with a rigid body or a character controller (enabled or not).
SceneObject* findCarrier(SceneObject& own) {
    for (SceneObject* o = own.parent(); o; o = o->parent())
        for (auto& comp : o->components())
            if (dynamic_cast<Rigidbody*>(comp.get()) || dynamic_cast<CharacterController*>(comp.get()))
                return o;
    return nullptr;
}

// The same, kept on the collider's record until a body, collider or controller is made or
// destroyed somewhere, or an object changes parent.
SceneObject* carrierOf(Collider& collider) {
    ColliderRec* r = collider.link_.rec;
    if (!r) return findCarrier(collider.object());
    if (r->carrierAt != detail::carrierVersion || r->carrierHierarchy != SceneObject::hierarchyVersion()) {
        r->carrier = findCarrier(collider.object());
        r->carrierAt = detail::carrierVersion;
        r->carrierHierarchy = SceneObject::hierarchyVersion();
    }
    return r->carrier;
}

// The behaviours that hear about COLLIDER: those on its object, and those on the object of the
// body or character that carries it, when that is another object.
template <class F>
void forEachListener(Collider& collider, F&& f) {
    SceneObject* own = &collider.object();
    SceneObject* carrier = carrierOf(collider);
    for (SceneObject* o : {own, carrier}) {
        if (!o || o->isDestroyRequested() || !o->activeInHierarchy()) continue;
        Ref<SceneObject> guard(o);
        for (size_t i = 0; guard && i < o->components().size(); ++i) {
            Behaviour* b = o->components()[i].get();
            if (b->isActiveAndEnabled()) f(*b);
        }
    }
}

// Whether any behaviour on OWN or CARRIER would hear onTriggerStay now. Most never do (walls,
// floors, door leaves), and a stay is sent for every pair in a trigger every step.
bool anyHearsStay(const SceneObject* own, const SceneObject* carrier) {
    for (const SceneObject* o : {own, carrier}) {
        if (!o || o->isDestroyRequested() || !o->activeInHierarchy()) continue;
        for (const auto& b : o->components())
            if (b->hearsTriggerStay() && b->enabled()) return true;
    }
    return false;
}

bool allStoppedHearingStays(const SceneObject* o) {
    if (o)
        for (const auto& b : o->components())
            if (b->hearsTriggerStay()) return false;
    return true;
}

} // namespace

// Whether no behaviour on COLLIDER's object or on its carrier will ever hear onTriggerStay again,
// so that a stay to it would send nothing. A behaviour that has stopped hearing stays stopped, and
// a new component joins at the end of its object's list, so the answer is kept while the carrier
// and the last component of both objects are the ones it was found with.
bool PhysicsWorld::Impl::stopsHearingStays(Collider& collider) {
    ColliderRec* r = collider.link_.rec;
    if (!r) return false;
    if (knownDeafToStays(collider)) return true;
    SceneObject* own = &collider.object();
    SceneObject* carrier = carrierOf(collider);
    if (!allStoppedHearingStays(own) || !allStoppedHearingStays(carrier)) return false;
    r->deafAt = detail::carrierVersion;
    r->deafHierarchy = SceneObject::hierarchyVersion();
    r->deafOwnLast = lastComponent(own);
    r->deafCarrierLast = lastComponent(carrier);
    return true;
}

void PhysicsWorld::Impl::dispatchTrigger(int kind, Collider& self, Collider& other) {
    if (kind == 1 && !anyHearsStay(&self.object(), carrierOf(self))) return;
    Ref<Collider> otherRef(other);
    forEachListener(self, [&](Behaviour& b) {
        if (!otherRef) return;
        if (kind == 0)
            b.onTriggerEnter(other);
        else if (kind == 1) {
            if (b.hearsTriggerStay()) b.onTriggerStay(other);
        } else
            b.onTriggerExit(other);
    });
}

void PhysicsWorld::Impl::dispatchCollision(Collider& self, Collider& other, const Vec3& point,
                                           const Vec3& normal) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.point = point;
    c.normal = normal;
    Rigidbody* mine = self.attachedRigidbody();
    c.relativeVelocity =
        (c.rigidbody ? c.rigidbody->velocity() : Vec3(0)) - (mine ? mine->velocity() : Vec3(0));
    Ref<Collider> otherRef(other);
    forEachListener(self, [&](Behaviour& b) {
        if (otherRef) b.onCollisionEnter(c);
    });
}

bool PhysicsWorld::Impl::passes(const btCollisionObject* o, uint32_t mask, QueryTriggers t) const {
    const ColliderRec* r = recOf(o);
    if (!r || !r->collider) return false;
    if (t == QueryTriggers::Ignore && r->collider->isTrigger) return false;
    const int layer = r->collider->object().layer();
    return (mask >> layer) & 1u;
}

// PhysicsWorld -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        if (b->inWorld) impl_->applyBodySettings(*b);
}

const PhysicsStats& PhysicsWorld::stats() const {
    return impl_->stats;
}

void PhysicsWorld::fixedStep(float dt) {
    Impl& w = *impl_;
    if (dt <= 0) return;
    if (dt != w.fixedDt) {
        w.fixedDt = dt;
        for (auto& b : w.bodies)
            if (b->inWorld) w.applyBodySettings(*b);
    }
    w.syncBefore();
    w.dispatcher.step = uint64_t(w.stats.steps) + 1;
    w.stepping = true;
    w.world.stepSimulation(dt, 0, dt);
    w.stepping = false;
    ++w.stats.steps;
    w.writeBack();
    w.collectTouches();
    w.updatePairs();
}

void PhysicsWorld::beforeSceneUnload(Scene&) {
    impl_->unloading = true;
}

void PhysicsWorld::sceneLoaded(Scene&) {
    impl_->unloading = false;
}

PhysicsWorld& physics() {
    return Engine::current().module<PhysicsWorld>();
}

} // namespace hb
