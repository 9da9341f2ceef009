// player/guidance/scene_effects: four small behaviours the scene content uses for life and
// clarity.
//
// BlendShapesHandler pulses the blend shapes of the mesh on its object (MeshBlendShapes, or a
// character's BlendShapes): shape i rises from 0 in steps of Speed[i] to the last step not above
// 100, falls from 100 to the last step not below 0, rests 1.5 s and starts again; a step every
// half frame time. Shapes run independently.
// ActiveLineWise lights a row one after another: ThingsToActive (scene-set entries, then the
// object's children in order); objects 1 … n−1 are shown one at a time for 0.3 s each, over and
// over, and object 0 stays hidden after the start. Fewer than two objects do not cycle.
// ResetContent holds a UI rectangle at its anchor (anchored position (0, 0)) every frame.
// DestroyDelay removes its object Delay seconds after it first comes alive.
//
// Content:
//   {"type": "BlendShapesHandler", "Speed": [10, 6]}   (beside {"type": "MeshBlendShapes", ...})
//   {"type": "ActiveLineWise", "ThingsToActive": []}
//   {"type": "ResetContent", "Content": {"ref": 7}}
//   {"type": "DestroyDelay", "Delay": 4}
// Main thread only; waits are scaled. Depends on engine anim, render, ui and time.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"
#include "engine/ui/rect_transform.h"

#include <cstdint>
#include <vector>

class BlendShapesHandler : public hb::Behaviour {
public:
    static constexpr float kTop = 100;
    static constexpr float kRest = 1.5f; // seconds at 0 between two pulses

    std::vector<int32_t> Speed; // weight step per tick, one per shape index

    void start() override;
    hb::Routine BlendShapesWeightIncrease(int index);
    hb::Routine BlendShapesWeightDecrease(int index);

private:
    void setWeight(int index, float w);
    static float tick();
};

class ActiveLineWise : public hb::Behaviour {
public:
    static constexpr float kStep = 0.3f; // seconds each object stays lit

    std::vector<hb::Ref<hb::SceneObject>> ThingsToActive;

    void start() override;
    hb::Routine Active();
};

class ResetContent : public hb::Behaviour {
public:
    hb::Ref<hb::RectTransform> Content;
    void update() override;
};

class DestroyDelay : public hb::Behaviour {
public:
    float Delay = 0; // seconds
    void start() override;
};
