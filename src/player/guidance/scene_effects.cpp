/*
 * Small scene effects, driven by routines, by update() or by a delayed destroy. For blend shapes,
 * start() launches one routine per usable Speed entry; its rising and falling halves then start
 * each other in turn, so a shape has one running at a time. The row of objects is cycled by a
 * single endless routine that works on the list completed in start().
 */
#include "player/guidance/scene_effects.h"

#include "engine/anim/blend_shapes.h"
#include "engine/log/log.h"
#include "engine/render/mesh_blend_shapes.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

// BlendShapesHandler ------------------------------------------------------------------------------

void BlendShapesHandler::start() {
    if (!object().getComponent<hb::MeshBlendShapes>() && !object().getComponent<hb::BlendShapes>()) {
        hb::logWarning("BlendShapesHandler on '{}': no blend shapes on the object; nothing pulses",
                       object().path());
        return;
    }
    for (size_t i = 0; i < Speed.size(); ++i) {
        // Such a speed would never carry the weight past 100, so the rising loop would not end.
        if (Speed[i] <= 0) {
            hb::logWarning("BlendShapesHandler on '{}': speed {} of shape {} never moves it", object().path(),
                           Speed[i], i);
            continue;
        }
        startRoutine(BlendShapesWeightIncrease(int(i)));
    }
}

float BlendShapesHandler::tick() {
    return hb::Time::deltaTime() * 0.5f;
}

void BlendShapesHandler::setWeight(int index, float w) {
    // The mesh component wins when the object has both.
    if (auto* m = object().getComponent<hb::MeshBlendShapes>())
        m->setBlendShapeWeight(index, w);
    else if (auto* b = object().getComponent<hb::BlendShapes>())
        b->setBlendShapeWeight(index, w);
}

hb::Routine BlendShapesHandler::BlendShapesWeightIncrease(int index) {
    float w = 0;
    // With speed 30 the weights are 0, 30, 60 and 90; 120 ends the loop unset, and the fall begins
    // at 100.
    while (w <= kTop) {
        setWeight(index, w);
        co_await hb::waitSeconds(tick());
        // Speed is read by index at each step, so the list must not shrink while a pulse runs.
        w += float(Speed[size_t(index)]);
    }
    startRoutine(BlendShapesWeightDecrease(index));
}

hb::Routine BlendShapesHandler::BlendShapesWeightDecrease(int index) {
    float w = kTop;
    // With speed 30 this sets 100, 70, 40 and 10; -20 ends the loop, and the shape stays at 10
    // through the rest.
    while (w >= 0) {
        setWeight(index, w);
        co_await hb::waitSeconds(tick());
        w -= float(Speed[size_t(index)]);
    }
    co_await hb::waitSeconds(kRest);
    startRoutine(BlendShapesWeightIncrease(index));
}

HB_TYPE(BlendShapesHandler) {
    t.field("Speed", &BlendShapesHandler::Speed);
}

// ActiveLineWise ----------------------------------------------------------------------------------

void ActiveLineWise::start() {
    for (const auto& c : object().children())
        ThingsToActive.emplace_back(c.get());
    // With one object the inner loop in Active() would have no step, so the endless loop would
    // never reach a wait; with none, n - 1 would wrap around.
    if (ThingsToActive.size() >= 2) startRoutine(Active());
}

hb::Routine ActiveLineWise::Active() {
    auto show = [this](size_t i, bool on) {
        if (hb::SceneObject* o = ThingsToActive[i].get()) o->setActive(on);
    };
    for (;;) {
        const size_t n = ThingsToActive.size();
        // For three objects a round shows 1, then 2, and takes 0.6 s. An entry whose object is
        // gone is skipped by show() but still uses up its 0.3 s.
        for (size_t i = 1; i < n; ++i) {
            show(i - 1, false);
            show(i, true);
            co_await hb::waitSeconds(kStep);
        }
        // Object 0 is shown and hidden again in the same instant by the next round's first step.
        show(n - 1, false);
        show(0, true);
    }
}

HB_TYPE(ActiveLineWise) {
    t.field("ThingsToActive", &ActiveLineWise::ThingsToActive);
}

// ResetContent ------------------------------------------------------------------------------------

void ResetContent::update() {
    // Written each frame, so a position set elsewhere lasts only until the next update.
    if (hb::RectTransform* rt = Content.get()) rt->anchoredPosition = {0, 0};
}

HB_TYPE(ResetContent) {
    t.field("Content", &ResetContent::Content);
}

// DestroyDelay ------------------------------------------------------------------------------------

void DestroyDelay::start() {
    hb::engine().destroy(&object(), Delay);
}

HB_TYPE(DestroyDelay) {
    t.field("Delay", &DestroyDelay::Delay);
}
