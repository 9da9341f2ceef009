/*
 * Keeps three lists of animation components and runs them once a frame in a fixed order, so that
 * parameters set by a timeline reach the animators in the same frame. Destroyed entries are
 * skipped during the loops and removed afterwards.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/anim/blend_shapes.h"
#include "engine/anim/timeline.h"
#include "engine/scene/object.h"

#include <algorithm>

namespace hb {

namespace {
// Drops destroyed entries; indices keep working while callbacks add new components.
template <class T>
void compact(std::vector<Ref<T>>& v) {
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
}
} // namespace

void AnimationSystem::add(Animator* a) {
    animators_.emplace_back(a);
}
void AnimationSystem::add(BlendShapes* b) {
    shapes_.emplace_back(b);
}
void AnimationSystem::add(Timeline* t) {
    timelines_.emplace_back(t);
}

void AnimationSystem::afterLateUpdate(float dt) {
    for (size_t i = 0; i < timelines_.size(); ++i) {
        Timeline* t = timelines_[i].get();
        if (t && t->isActiveAndEnabled()) t->step(dt);
    }
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->object().activeInHierarchy()) continue;
        // A disabled animator on an active object takes no step but still writes its held pose.
        if (a->enabled()) a->step(dt);
        a->applyPose();
    }
    for (size_t i = 0; i < shapes_.size(); ++i) {
        BlendShapes* b = shapes_[i].get();
        if (!b || !b->isActiveAndEnabled()) continue;
        // An Animator on the same object already adds these shapes in applyPose.
        if (!b->object().getComponent<Animator>()) b->applyOwn();
    }
    // Erasing shifts indices, so it waits until the loops have ended.
    compact(timelines_);
    compact(animators_);
    compact(shapes_);
}

} // namespace hb
