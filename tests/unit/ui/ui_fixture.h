// UI test helpers: an engine with the UI and input modules and a few builders for hand-made
// canvases. Screen positions are pixels, origin bottom-left, y up.
#pragma once

#include "support/fixture.h"

#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"

#include <string>

namespace hbtest {

// Records what bound calls did to it.
struct UiProbe : hb::Behaviour {
    int clicks = 0;
    std::string lastName;
    std::vector<float> levels;
    void Clicked() { ++clicks; }
    void Named(std::string n) { lastName = std::move(n); }
    void Level(float v) { levels.push_back(v); }
};

class UiTest : public EngineTest {
protected:
    hb::UiSystem& ui = engine.module<hb::UiSystem>();
    hb::InputSystem& input = engine.module<hb::InputSystem>();

    hb::SceneObject* canvas(const std::string& name, int sortOrder = 0) {
        hb::SceneObject* o = engine.createObject(name);
        o->addComponent<hb::Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // A child with a rect: anchors, pivot, anchored position and size in reference pixels.
    hb::SceneObject* rect(hb::SceneObject* parent, const std::string& name, hb::Vec2 aMin, hb::Vec2 aMax,
                          hb::Vec2 pos = {0, 0}, hb::Vec2 size = {100, 100}, hb::Vec2 pivot = {0.5f, 0.5f}) {
        hb::SceneObject* o = engine.createObject(name, parent);
        auto* rt = o->addComponent<hb::RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return o;
    }
    // A rect with a solid image of colour C.
    hb::Image* image(hb::SceneObject* parent, const std::string& name, hb::Vec2 aMin, hb::Vec2 aMax,
                     hb::Vec2 pos = {0, 0}, hb::Vec2 size = {100, 100}, hb::Color c = {1, 1, 1, 1}) {
        auto* img = rect(parent, name, aMin, aMax, pos, size)->addComponent<hb::Image>();
        img->color = c;
        return img;
    }
    // Full-rect anchors (stretch over the parent).
    static constexpr hb::Vec2 kMin{0, 0}, kMax{1, 1};

    // A press, optional moves and a release of one pointer, outside any frame.
    void drag(int64_t id, hb::Vec2 from, hb::Vec2 to, int steps = 4) {
        ui.pointerDown(id, from);
        for (int i = 1; i <= steps; ++i)
            ui.pointerMove(id, from + (to - from) * (float(i) / float(steps)));
        ui.pointerUp(id, to);
    }
};

} // namespace hbtest
