// scene/object: scene objects, their transforms and their components.
// An object has a name, a tag, a layer, an active flag, a transform and behaviours; it owns its
// children. Objects are created and destroyed through the Engine (engine.h), never with new/delete
// by game code. Main thread only. Depends on handle.h and math.h.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

class Behaviour;
class Scene;
class Engine;

class SceneObject;

// Position, rotation and scale relative to the parent; world queries walk up the parents.
class Transform {
public:
    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(quatFromEuler(deg)); }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation); }
    void setLocalEulerAngles(const Vec3& deg) { localRotation = quatFromEuler(deg); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& delta) { setPosition(position() + delta); }
    // Rotate by Euler degrees about the object's own axes.
    void rotate(const Vec3& deg) { localRotation = localRotation * quatFromEuler(deg); }
    void lookAt(const Vec3& worldTarget, const Vec3& up = {0, 1, 0});

    SceneObject& object() const { return *owner_; }

private:
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
};

class SceneObject final : public Entity {
public:
    std::string name;
    Transform transform;

    ~SceneObject() override;

    // Tag by name ("Untagged" by default); layer 0..31 ("Default" is 0). See layers.h.
    const std::string& tag() const { return tag_; }
    void setTag(std::string_view t) { tag_ = t; }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = (l < 0 || l > 31) ? 0 : l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object and its subtree: wakes, enables or disables behaviours.
    void setActive(bool on);

    SceneObject* parent() const { return parent_; }
    // Reparent (nullptr: to the root of the object's scene). Keeps the world pose when asked.
    void setParent(SceneObject* p, bool keepWorldPose = true);
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Direct child by name, or a path "a/b/c" below this object.
    SceneObject* find(std::string_view path) const;
    SceneObject* root();
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    bool isChildOf(const SceneObject* ancestor) const;
    Scene* scene() const { return scene_; }
    // Path of names from the scene root, joined by '/'.
    std::string path() const;

    // Components.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = b.get();
        attach(std::move(b));
        return raw;
    }
    Behaviour* addComponent(std::unique_ptr<Behaviour> b) { return attach(std::move(b)); }
    template <class T>
    T* getComponent() const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

    bool isDestroyRequested() const { return destroyRequested_; }

    // Changes whenever an object already built moves to another parent: whoever keeps chains of
    // parents (the physics world's transform watch) rebuilds them then.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    // Changes whenever a component is added to or removed from any object (never 0): whoever
    // keeps what a getComponent found looks again then.
    static uint64_t componentsVersion() { return componentsVersion_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Behaviour;
    friend class SceneLoader;
    SceneObject();

    Behaviour* attach(std::unique_ptr<Behaviour> b);
    void refreshHierarchy(bool parentActive);
    void setSceneRecursive(Scene* s);

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool staged_ = false; // being built by a loader: no hooks yet
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    static inline uint64_t hierarchyVersion_ = 0;
    static inline uint64_t componentsVersion_ = 1;
};

} // namespace hb

#include "engine/scene/behaviour.h"

namespace hb {

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (auto& ch : children_)
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (auto& ch : children_)
        ch->getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

} // namespace hb
