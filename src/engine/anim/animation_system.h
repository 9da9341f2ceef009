// anim/animation_system: the animation phase of the frame (after late update, before render).
// Order within it: timelines (they move cut-scene cameras and set animator parameters), then
// animators (transitions, time, bones), then blend shapes that no animator writes.
// Components join when they wake; destroyed ones drop out. Created on first use through
// engine().module<AnimationSystem>(). Depends on scene and the anim components.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/module.h"

#include <vector>

namespace hb {

class Animator;
class BlendShapes;
class Timeline;

class AnimationSystem : public Module {
public:
    int order() const override { return 100; }
    void afterLateUpdate(float dt) override;

    void add(Animator* a);
    void add(BlendShapes* b);
    void add(Timeline* t);
    size_t animatorCount() const { return animators_.size(); }
    size_t timelineCount() const { return timelines_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<BlendShapes>> shapes_;
    std::vector<Ref<Timeline>> timelines_;
};

} // namespace hb
