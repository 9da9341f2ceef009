/*
 * Links scene colliders to Bullet. Enabling, disabling or refreshing a collider adds, removes or
 * rebuilds its record in the physics world, and link_.rec, null while there is no record, picks
 * the path in most of the shared methods. The createShape overrides turn fields and scale into a
 * new Bullet shape around its own origin; the centre offset is applied by the pose instead. A null
 * shape means there is nothing usable to collide with.
 */
#include "engine/physics/collider.h"

#include "engine/log/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>

namespace hb {

namespace {

// Zero, negative, NaN and infinite values all give the fallback, so a radius of -1 becomes 0.5.
float positive(float v, float fallback) {
    return std::isfinite(v) && v > 0 ? v : fallback;
}

// Owns the triangles a Bullet mesh shape points into.
struct MeshData {
    std::unique_ptr<btTriangleMesh> mesh = std::make_unique<btTriangleMesh>();
};
// MeshData must stay the first base: bases are built in order and destroyed in reverse, so the
// triangles exist before Bullet's shape reads them and outlive it.
struct OwnedMeshShape : MeshData, btBvhTriangleMeshShape {
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : MeshData{std::move(m)}, btBvhTriangleMeshShape(MeshData::mesh.get(), true) {}
};

} // namespace

// The record holds a raw pointer to this collider, so it must go first. The world may already be
// gone during engine teardown.
Collider::~Collider() {
    if (link_.rec)
        if (auto* w = worldOrNull()) w->removeCollider(*this);
}

void Collider::onEnable() {
    physics().impl().addCollider(*this);
}

void Collider::onDisable() {
    if (auto* w = worldOrNull()) w->removeCollider(*this);
}

// A disabled collider without a record is left alone.
void Collider::refresh() {
    if (link_.rec) {
        if (auto* w = worldOrNull()) w->refreshCollider(*this);
    } else if (isActiveAndEnabled()) {
        physics().impl().addCollider(*this); // it had no usable shape before
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (link_.rec && link_.rec->body) return link_.rec->body->body;
    return object().getComponentInParent<Rigidbody>();
}

const std::string& Collider::tag() const {
    return object().tag();
}

int Collider::layer() const {
    return object().layer();
}

Vec3 Collider::worldCenter() const {
    // While linked, this is the pose Bullet holds, which can trail a transform changed since.
    if (link_.rec)
        if (const btCollisionObject* o = link_.rec->object())
            return fromBt(o->getWorldTransform().getOrigin());
    return transform().transformPoint(center);
}

btCollisionShape* BoxCollider::createShape(const Vec3& scale) const {
    Vec3 h = glm::abs(size) * scale * 0.5f;
    // A flat box keeps some thickness: size y = 0 gives a half extent of 0.001 and a margin of
    // 0.0005.
    h = glm::max(h, Vec3(1e-3f));
    auto* s = new btBoxShape(toBt(h));
    // Keep the rounding margin inside thin walls and small props.
    s->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
    return s;
}

btCollisionShape* SphereCollider::createShape(const Vec3& scale) const {
    const float s = std::max(scale.x, std::max(scale.y, scale.z));
    return new btSphereShape(positive(radius, 0.5f) * s);
}

btCollisionShape* CapsuleCollider::createShape(const Vec3& scale) const {
    const int axis = std::clamp(direction, 0, 2);
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = positive(radius, 0.5f) * across;
    // Bullet wants the length between the cap centres. With radius 0.5, height 2, direction 1 and
    // scale (2, 1, 1), r is 1, h is 2 and cyl is 0: a sphere.
    const float h = std::max(positive(height, 2.0f) * scale[axis], 2 * r);
    const float cyl = h - 2 * r;
    if (axis == 0) return new btCapsuleShapeX(r, cyl);
    if (axis == 2) return new btCapsuleShapeZ(r, cyl);
    return new btCapsuleShape(r, cyl);
}

btCollisionShape* MeshCollider::createShape(const Vec3& scale) const {
    const int n = int(vertices.size());
    // Subtracted from each vertex because the pose adds it back; center moves the shape's origin,
    // not the mesh.
    const Vec3 off = center * scale;
    if (convex || (attachedRigidbody() && !attachedRigidbody()->isKinematic)) {
        if (!convex)
            logWarning("MeshCollider on '{}' moves with a dynamic body; using its convex hull",
                       object().path());
        if (n < 4) return nullptr;
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounds update, so recalcLocalAabb must follow the loop.
        for (const Vec3& v : vertices)
            hull->addPoint(toBt(v * scale - off), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    int added = 0;
    // One or two leftover indices are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            logWarning("MeshCollider on '{}': triangle {} names a missing vertex; skipped", object().path(),
                       i / 3);
            continue;
        }
        mesh->addTriangle(toBt(vertices[a] * scale - off), toBt(vertices[b] * scale - off),
                          toBt(vertices[c] * scale - off));
        ++added;
    }
    if (added == 0) return nullptr;
    return new OwnedMeshShape(std::move(mesh));
}

HB_TYPE(Collider) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
    t.field("friction", &Collider::friction);
    t.field("bounciness", &Collider::bounciness);
    t.method("refresh", &Collider::refresh);
}

// base<Collider>() brings in the shared fields registered above.
HB_TYPE(BoxCollider) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

HB_TYPE(SphereCollider) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
}

HB_TYPE(CapsuleCollider) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

HB_TYPE(MeshCollider) {
    t.base<Collider>();
    t.field("vertices", &MeshCollider::vertices);
    t.field("triangles", &MeshCollider::triangles);
    t.field("convex", &MeshCollider::convex);
}

} // namespace hb
