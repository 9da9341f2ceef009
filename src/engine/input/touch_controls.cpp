/*
 * Turns presses on three kinds of widget into InputSystem axes and keys. For the stick and the
 * pad, pointer calls only record state (a tilt vector, a sum of drag), and uiFrame then feeds it
 * through addFrameAxis. Such a value lasts one frame, so both register as frame steps while
 * enabled. The button needs no frame step: it holds its key from press to release. Pointer up,
 * cancel and disable all end in the control's own release().
 */
#include "engine/input/touch_controls.h"

#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace hb {

HB_TYPE(VirtualJoystick) {
    t.field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    t.field("verticalAxis", &VirtualJoystick::verticalAxis);
    t.field("deadZone", &VirtualJoystick::deadZone);
    t.field("handle", &VirtualJoystick::handle);
    t.field("handleRange", &VirtualJoystick::handleRange);
}

HB_TYPE(TouchTrackPad) {
    t.field("xAxis", &TouchTrackPad::xAxis);
    t.field("yAxis", &TouchTrackPad::yAxis);
    t.field("unitsPerPixel", &TouchTrackPad::unitsPerPixel);
    t.field("smoothing", &TouchTrackPad::smoothing_);
    t.field("onDragStart", &TouchTrackPad::onDragStart);
    t.field("onDragEnd", &TouchTrackPad::onDragEnd);
    t.method("SetSmoothing", &TouchTrackPad::SetSmoothing);
}

HB_TYPE(OnScreenButton) {
    t.base<Selectable>();
    t.field("keyCode", &OnScreenButton::keyCode);
    t.field("onDown", &OnScreenButton::onDown);
    t.field("onUp", &OnScreenButton::onUp);
}

namespace {

// Null when no engine is current or it has no InputSystem; callers then skip the feed but still
// update their own state.
InputSystem* input() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findModule<InputSystem>() : nullptr;
}

UiSystem& ui() {
    if (UiSystem* u = findUi()) return *u;
    return engine().module<UiSystem>();
}

Vec2 screenSize() {
    const UiSystem* u = findUi();
    return u ? u->screenSize() : Vec2(1920, 1080);
}

} // namespace

// Virtual stick ------------------------------------------------------------------------------------

void VirtualJoystick::onEnable() {
    ui().addFrameStep(this);
}

void VirtualJoystick::onDisable() {
    release();
    if (UiSystem* u = findUi()) u->removeFrameStep(this);
}

bool VirtualJoystick::pointerDown(const PointerEvent& e) {
    // Refusing a second press keeps the stick with the finger that took it first.
    if (held_) return false;
    held_ = true;
    track(e.position);
    return true;
}

void VirtualJoystick::pointerDrag(const PointerEvent& e) {
    if (held_) track(e.position);
}

void VirtualJoystick::pointerUp(const PointerEvent&, bool) {
    release();
}

void VirtualJoystick::pointerCancel() {
    release();
}

void VirtualJoystick::track(Vec2 pos) {
    const UiFrame f = uiFrameOf(object(), screenSize());
    const Rect r = f.screen();
    const Vec2 radius = r.size() * 0.5f;
    // Written as a negated test so that a NaN size is caught along with zero and negative ones,
    // before the division below.
    if (!(radius.x > 0 && radius.y > 0)) {
        value_ = Vec2(0);
        return;
    }
    // With a 200 x 200 rect, a press 80 right of centre gives (0.8, 0); one 300 right gives (3,
    // 0), cut to (1, 0).
    Vec2 v = (pos - r.center()) / radius;
    const float len = glm::length(v);
    if (len > 1) v /= len;
    // The dead zone clears only the value; the knob still follows v. Nothing is rescaled, so with
    // deadZone 0.1 a tilt of 0.12 reads 0.12.
    value_ = len < deadZone ? Vec2(0) : v;
    if (RectTransform* h = handle.get()) h->anchoredPosition = v * (f.local.size() * 0.5f) * handleRange;
}

void VirtualJoystick::release() {
    held_ = false;
    value_ = Vec2(0);
    if (RectTransform* h = handle.get()) h->anchoredPosition = Vec2(0);
}

void VirtualJoystick::uiFrame(float, bool live) {
    if (!live) {
        release();
        return;
    }
    if (!held_) return;
    if (InputSystem* in = input()) {
        in->addFrameAxis(horizontalAxis, value_.x);
        in->addFrameAxis(verticalAxis, value_.y);
    }
}

// Look pad -------------------------------------------------------------------------------------------

void TouchTrackPad::onEnable() {
    ui().addFrameStep(this);
}

void TouchTrackPad::onDisable() {
    release();
    out_ = pending_ = Vec2(0);
    if (UiSystem* u = findUi()) u->removeFrameStep(this);
}

bool TouchTrackPad::pointerDown(const PointerEvent&) {
    if (held_) return false;
    held_ = true;
    pending_ = Vec2(0);
    onDragStart.invoke();
    return true;
}

void TouchTrackPad::pointerDrag(const PointerEvent& e) {
    if (!held_) return;
    // Dividing by the scale makes look speed independent of resolution: 30 screen pixels at scale
    // 2 count as 15, or 1.5 units at unitsPerPixel 0.1.
    const Vec2 s = uiFrameOf(object(), screenSize()).scale;
    pending_ += Vec2(s.x != 0 ? e.delta.x / s.x : 0, s.y != 0 ? e.delta.y / s.y : 0);
}

void TouchTrackPad::pointerUp(const PointerEvent&, bool) {
    release();
}

void TouchTrackPad::pointerCancel() {
    release();
}

// Leaves pending_ and out_ alone, so the last drag still counts and a smoothed view glides to
// rest. The held_ test pairs each onDragEnd with one onDragStart.
void TouchTrackPad::release() {
    if (!held_) return;
    held_ = false;
    onDragEnd.invoke();
}

void TouchTrackPad::uiFrame(float dt, bool live) {
    if (!live) {
        release();
        out_ = pending_ = Vec2(0);
        return;
    }
    const Vec2 raw = pending_ * unitsPerPixel;
    pending_ = Vec2(0);
    const float base = 0.9f * smoothing();
    // Smoothing 0.5 keeps 0.45 over 1/60 s and 0.2025 over 1/30 s, so the glide doesn't depend on
    // frame rate. Without the floor on dt, a zero step would give keep = 1 and lose the drag just
    // taken from pending_.
    const float keep = base > 0 ? std::pow(base, std::max(dt, 1e-4f) * 60.f) : 0.f;
    out_ = out_ * keep + raw * (1 - keep);
    // Decay alone only creeps towards zero, so a tiny remainder is cut off once the finger is up.
    if (!held_ && glm::length(out_) < 1e-4f) out_ = Vec2(0);
    if (InputSystem* in = input()) {
        in->addFrameAxis(xAxis, out_.x);
        in->addFrameAxis(yAxis, out_.y);
    }
}

// On-screen button -------------------------------------------------------------------------------------

void OnScreenButton::onDisable() {
    release();
    Selectable::onDisable();
}

bool OnScreenButton::pointerDown(const PointerEvent&) {
    if (!interactable || pressed_) return false;
    pressed_ = true;
    // Release must use the code that was pressed, or changing keyCode mid-press would leave the
    // old key's touch hold in place.
    heldCode_ = keyCode;
    if (heldCode_ != KeyCode::None)
        if (InputSystem* in = input()) in->holdKey(heldCode_, KeySource::Touch, true);
    onDown.invoke();
    return true;
}

void OnScreenButton::pointerUp(const PointerEvent&, bool) {
    release();
}

void OnScreenButton::pointerCancel() {
    release();
}

void OnScreenButton::release() {
    // Up, cancel and disable may follow one another; only the first gives back the nested touch
    // hold and runs onUp.
    if (!pressed_) return;
    pressed_ = false;
    if (heldCode_ != KeyCode::None)
        if (InputSystem* in = input()) in->holdKey(heldCode_, KeySource::Touch, false);
    heldCode_ = KeyCode::None;
    onUp.invoke();
}

} // namespace hb
