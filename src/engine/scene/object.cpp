/*
 * Computes world poses from the parent chain on demand and keeps the object tree and its active
 * state consistent. Each object in the tree is owned by its parent's child list or by its scene's
 * root list, and setParent moves that ownership. Both setActive and setParent end in
 * refreshHierarchy, which carries the active state down the tree and calls the component hooks;
 * attach runs the same hooks for one new component. Staged objects only record changes: they reach
 * neither the engine nor the hooks. Hooks may change the tree while it is being walked, so state
 * is checked again after them.
 */
#include "engine/scene/object.h"

#include "engine/scene/engine.h"

#include <glm/gtc/matrix_transform.hpp>

namespace hb {

// Transform ---------------------------------------------------------------------------------

Mat4 Transform::localMatrix() const {
    // A local point is scaled first, then rotated, then moved.
    Mat4 m = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

// Walks up to the root, putting each parent's matrix on the left. Nothing is cached, so the cost
// grows with depth.
Mat4 Transform::localToWorld() const {
    Mat4 m = localMatrix();
    for (SceneObject* p = owner_->parent(); p; p = p->parent())
        m = p->transform.localMatrix() * m;
    return m;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

// Without an owner or a parent, local is world. Under a parent at x = 10 with scale 2, local x = 1
// gives 12.
Vec3 Transform::position() const {
    SceneObject* p = owner_ ? owner_->parent() : nullptr;
    if (!p) return localPosition;
    return Vec3(p->transform.localToWorld() * Vec4(localPosition, 1));
}

void Transform::setPosition(const Vec3& world) {
    SceneObject* p = owner_ ? owner_->parent() : nullptr;
    localPosition = p ? Vec3(p->transform.worldToLocal() * Vec4(world, 1)) : world;
}

// Combines rotations only, so scale along the chain has no influence on the result.
Quat Transform::rotation() const {
    Quat q = localRotation;
    for (SceneObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent())
        q = p->transform.localRotation * q;
    return q;
}

void Transform::setRotation(const Quat& world) {
    SceneObject* p = owner_ ? owner_->parent() : nullptr;
    // World is parent * local, so local is inverse(parent) * world. Normalising keeps rounding
    // errors from building up over repeated calls.
    localRotation = p ? glm::normalize(glm::inverse(p->transform.rotation()) * world) : glm::normalize(world);
}

// A per-axis product that ignores rotations between the levels, so it is inexact below a rotated,
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (SceneObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent())
        s *= p->transform.localScale;
    return s;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1));
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // A target at the object's own position gives no direction. The test keeps the present
    // rotation, where quatLookRotation would return the identity.
    if (glm::length(d) > 1e-6f) setRotation(quatLookRotation(d, up));
}

// SceneObject --------------------------------------------------------------------------------

SceneObject::SceneObject() {
    transform.owner_ = this;
}

SceneObject::~SceneObject() {
    // Children and components go first; their handles die with them.
    children_.clear();
    if (!components_.empty()) ++componentsVersion_;
    components_.clear();
}

// Takes ownership. The returned pointer stays valid when hooks add more components, since the list
// holds pointers and growing it does not move the behaviours.
Behaviour* SceneObject::attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    raw->object_ = this;
    components_.push_back(std::move(b));
    ++componentsVersion_;
    if (staged_) return raw;
    Engine& e = Engine::current();
    e.registerBehaviour(raw);
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        // awake() may have disabled the component, deactivated the object or asked for
        // destruction, so all three are checked again.
        if (raw->enabled_ && activeInHierarchy_ && !raw->destroyRequested_) {
            // Set before the call: if onEnable deactivates the object, refreshHierarchy sees the
            // flag and calls the matching onDisable.
            raw->enabledCalled_ = true;
            raw->onEnable();
            e.queueStart(raw);
        }
    }
    return raw;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (staged_) return;
    // A root counts as having an active parent.
    refreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        Engine& e = Engine::current();
        // Comes after the new state is stored and before any hook, so the engine's runnable lists
        // are already marked stale when hooks run.
        for (auto& c : components_)
            e.hookStateChanged(*c, now);
        // Iterate by index: hooks may add components.
        for (size_t i = 0; i < components_.size(); ++i) {
            Behaviour* b = components_[i].get();
            if (now) {
                // Happens once per component, at its first activation; later ones call only
                // onEnable.
                if (!b->awoken_) {
                    b->awoken_ = true;
                    b->awake();
                }
                if (b->enabled_ && activeInHierarchy_ && !b->enabledCalled_) {
                    b->enabledCalled_ = true;
                    b->onEnable();
                    e.queueStart(b);
                }
            } else {
                // onDisable is called only to match an earlier onEnable.
                if (b->enabledCalled_) {
                    b->enabledCalled_ = false;
                    b->onDisable();
                }
                // Reached for disabled components too, whether or not onDisable was due.
                e.scheduler().stopAll(*b);
            }
            if (activeInHierarchy_ != now) return; // a hook flipped us again; that call finished the job
        }
    }
    if (children_.empty()) return;
    // A child's hooks may reparent it or its siblings: walk a snapshot and skip the movers.
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(children_.size());
    for (auto& c : children_)
        kids.emplace_back(c.get());
    // Destroyed children read as null, and moved ones have another parent_. The current
    // activeInHierarchy_ is passed, not an earlier copy, because a child's hook may have switched
    // this object meanwhile.
    for (auto& k : kids)
        if (SceneObject* c = k.get(); c && c->parent_ == this) c->refreshHierarchy(activeInHierarchy_);
}

void SceneObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_)
        c->setSceneRecursive(s);
}

void SceneObject::setParent(SceneObject* p, bool keepWorldPose) {
    // Moving an object under itself or its own descendant would make a cycle of owners cut off
    // from the scene.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    // Read before parent_ changes, since these walk the old chain.
    const Vec3 wp = transform.position();
    const Quat wr = transform.rotation();
    const Vec3 ws = transform.lossyScale();
    // Detach from the current owner list.
    std::unique_ptr<SceneObject> self;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                // Ownership must move out before the erase, which would otherwise delete this
                // object.
                self = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (parent_)
        take(parent_->children_);
    else if (scene_)
        take(scene_->roots_);
    // The object was in no list, so someone else owns it; nothing has been changed yet.
    if (!self) return;
    parent_ = p;
    ++hierarchyVersion_;
    if (p) {
        p->children_.push_back(std::move(self));
        setSceneRecursive(p->scene_);
    } else {
        // The fallback serves an object leaving a parent that has no scene; one with neither
        // parent nor scene has returned above.
        Scene* s = scene_ ? scene_ : &Engine::current().activeScene();
        s->roots_.push_back(std::move(self));
        setSceneRecursive(s);
    }
    if (keepWorldPose) {
        transform.setPosition(wp);
        transform.setRotation(wr);
        // World scale 6 under a parent of scale 2 becomes local 3. An axis where the parent's
        // scale is 0 keeps the world value, avoiding a division by zero.
        const Vec3 ps = p ? p->transform.lossyScale() : Vec3(1);
        transform.localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                    ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Last, so that hooks see the final parent, scene and pose.
    if (!staged_) refreshHierarchy(p ? p->activeInHierarchy_ : true);
}

// Takes the first child of each matching name and does not go back to try a namesake. An empty
// path gives nullptr, not this object.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

// Strict: an object is not its own child, so setParent tests for itself separately.
bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

// Starts with the root's name, the form Scene::find expects, such as "Root/Arm/Hand".
std::string SceneObject::path() const {
    std::string p = name;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        p = o->name + "/" + p;
    return p;
}

SceneObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name == head) {
            if (slash == std::string_view::npos) return r.get();
            // When this root lacks the rest of the path, the loop goes on to later roots of the
            // same name.
            if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
        }
    return nullptr;
}

} // namespace hb
