// ui/pointer: what a widget implements to receive pointer and touch input.
//
// A press goes to the top-most raycast target under it (see ui_system.h); from there the first
// enabled PointerHandler on that object or an ancestor takes it. The handler that accepts a
// press keeps that pointer until it is released or cancelled (each finger drives at most one
// handler). A press that moves past the drag threshold inside a handler that does not drag is
// handed to the nearest ancestor that does (a scroll view under its buttons).
// Positions are screen pixels, origin bottom-left, y up.
#pragma once

#include "engine/scene/math.h"

#include <cstdint>

namespace hb {

struct PointerEvent {
    int64_t pointerId = 0;
    Vec2 position{0};      // now
    Vec2 delta{0};         // since the previous event of this pointer
    Vec2 pressPosition{0}; // where the press began
    Vec2 scroll{0};        // wheel notches, +y away from the user (scroll events only)
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // A press landed here. Return false to refuse it (not interactable, already held by
    // another finger): the pointer then drives nothing.
    virtual bool pointerDown(const PointerEvent&) { return true; }
    virtual void pointerDrag(const PointerEvent&) {}
    // Released; INSIDE is true when the release is over this same handler.
    virtual void pointerUp(const PointerEvent&, bool /*inside*/) {}
    // The press was taken away (hidden, canvas disabled, handed to a scroll view).
    virtual void pointerCancel() {}
    // True when this handler wants drags (it keeps a press that moves).
    virtual bool handlesDrag() const { return false; }
    // Wheel over this handler; return true when used.
    virtual bool pointerScroll(const PointerEvent&) { return false; }
};

// Widgets that need a step every frame right after pointer input (the touch controls).
// LIVE is false while the widget's canvas is disabled or its object hidden.
class UiFrameStep {
public:
    virtual ~UiFrameStep() = default;
    virtual void uiFrame(float unscaledDt, bool live) = 0;
};

} // namespace hb
