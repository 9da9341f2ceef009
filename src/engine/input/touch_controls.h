// input/touch_controls: the on-screen controls of the touch-control kit. They are UI widgets
// (put them on objects with a RectTransform and a raycast-target Image under a Canvas) that turn
// presses into the InputSystem's axes and keys, so game code reads one set of axes whatever
// drives them. Each finger drives at most one control, and a control follows one finger.
// When its canvas is disabled or its object hidden, a control lets go (axes 0, keys released).
// Depends on input_system and the UI module (rects, pointer dispatch, bindings).
#pragma once

#include "engine/input/input_system.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"

#include <string>

namespace hb {

// A virtual stick: the press position relative to the centre of the control's rect gives
// -1..1 on two axes (a full push reaches the rect's edge; beyond it the vector is normalised).
// Below deadZone (0..1 of the radius) it reads 0.
//   handle     optional knob moved with the finger (its anchoredPosition, reference pixels)
class VirtualJoystick : public Behaviour, public PointerHandler, public UiFrameStep {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float deadZone = 0.1f;
    Ref<RectTransform> handle;
    float handleRange = 1; // knob travel as a share of the radius

    Vec2 value() const { return value_; }
    bool isHeld() const { return held_; }

    void onEnable() override;
    void onDisable() override;
    bool pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool inside) override;
    void pointerCancel() override;
    bool handlesDrag() const override { return true; }
    void uiFrame(float dt, bool live) override;

private:
    void track(Vec2 screenPos);
    void release();
    Vec2 value_{0};
    bool held_ = false;
};

// A look pad: dragging on it feeds the drag of this frame into "Mouse X"/"Mouse Y"
// (unitsPerPixel per reference pixel, right and up positive).
//   smoothing  0..1 (clamped): 0 passes each frame's drag straight through; higher values blend
//              the output towards the drag over several frames (keep = 0.9 × smoothing of the
//              previous output per 1/60 s), so the view glides instead of jumping. The game
//              sets it from the sensitivity setting (SetSmoothing).
//   onDragStart / onDragEnd  content calls when a drag on the pad begins and ends
class TouchTrackPad : public Behaviour, public PointerHandler, public UiFrameStep {
public:
    std::string xAxis = "Mouse X";
    std::string yAxis = "Mouse Y";
    float unitsPerPixel = 0.1f;
    UiAction onDragStart;
    UiAction onDragEnd;

    float smoothing() const { return smoothing_.value; }
    void SetSmoothing(float s) { smoothing_.value = UnitFloat::clamp(s); }
    Vec2 output() const { return out_; }
    bool isHeld() const { return held_; }

    void onEnable() override;
    void onDisable() override;
    bool pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool inside) override;
    void pointerCancel() override;
    bool handlesDrag() const override { return true; }
    void uiFrame(float dt, bool live) override;

    UnitFloat smoothing_{0}; // registered as "smoothing"

private:
    void release();
    Vec2 pending_{0}; // reference pixels dragged since the last frame step
    Vec2 out_{0};
    bool held_ = false;
};

// A button held by a finger: holds keyCode while pressed (run, jump) and runs onDown / onUp
// content calls (for handlers bound to press and release).
//   keyCode  0: no key
class OnScreenButton : public Selectable {
public:
    int keyCode = KeyCode::None;
    UiAction onDown;
    UiAction onUp;

    bool isHeld() const { return pressed_; }
    void onDisable() override;
    bool pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool inside) override;
    void pointerCancel() override;

private:
    void release();
    int heldCode_ = KeyCode::None; // the code held now (keyCode may change while pressed)
};

} // namespace hb
