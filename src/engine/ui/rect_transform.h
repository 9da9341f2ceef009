// ui/rect_transform: where widgets sit — canvases and rectangle transforms.
//
// Screen space for the whole UI: pixels, origin at the bottom-left corner, y up (so "up" on a
// drag or an anchored position is up on the screen). A Canvas is the root of a UI tree and
// covers the screen; its scale factor maps reference pixels (1920x1080 by default) to screen
// pixels. Every RectTransform below it lays out inside its nearest RectTransform ancestor (or
// the canvas), in reference pixels:
//
//   anchors   anchorMin/anchorMax are 0..1 fractions of the parent rect (0,0 = bottom-left)
//   size      (anchorMax - anchorMin) × parent size + sizeDelta
//   position  the pivot (0..1 of the own rect) sits at the anchor point blended by pivot,
//             plus anchoredPosition
//   scale     the object's transform.localScale (x, y) scales the rect and its children about
//             the pivot (panel show animations use this); rotation is ignored
//
// Objects without a RectTransform pass their parent's rect to their children.
// Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

#include <cstdint>
#include <vector>

namespace hb {

class Canvas;

struct Rect {
    Vec2 min{0}, max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    Rect intersect(const Rect& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
    bool operator==(const Rect&) const = default;
};

// Layout state of one node: its rect in its own (unscaled, reference-pixel) units and the map
// from those units to screen pixels (p × scale + offset).
struct UiFrame {
    Rect local;
    Vec2 scale{1}, offset{0};
    Vec2 toScreen(Vec2 p) const { return p * scale + offset; }
    Rect screen() const;
};

class RectTransform;

namespace detail {

// Counts the canvases or rects (TAG) made, copied and destroyed, so a lookup kept between frames
// knows when the components it found may have changed. Held as a member of each.
template <class Tag>
struct UiComponentMark {
    static inline uint64_t version = 1;
    UiComponentMark() { ++version; }
    UiComponentMark(const UiComponentMark&) { ++version; }
    UiComponentMark& operator=(const UiComponentMark&) { return *this; }
    ~UiComponentMark() { ++version; }
};

// The objects from a rect's object up to its scene root with the first rect and canvas on each:
// what layout and liveness read besides field values. Kept while no object has changed parent,
// no canvas or rect was made or destroyed and every object on the way has the components it had.
// A copy starts empty (it is of another object).
struct UiChain {
    struct Level {
        const SceneObject* object = nullptr;
        size_t components = 0;
        RectTransform* rect = nullptr;
        Canvas* canvas = nullptr;
    };
    std::vector<Level> levels;    // [0] is the rect's own object
    size_t rootCanvas = SIZE_MAX; // index of the outermost level with a canvas
    uint64_t hierarchy = 0, canvases = 0, rects = 0;

    UiChain() = default;
    UiChain(const UiChain&) {}
    UiChain& operator=(const UiChain&) { return *this; }
    // The chain of O, found again when what it holds may have changed.
    const UiChain& of(const SceneObject& o);
};

} // namespace detail

class RectTransform : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect
    Vec2 anchorMax{0.5f, 0.5f};  // 0..1 of the parent rect
    Vec2 pivot{0.5f, 0.5f};      // 0..1 of the own rect
    Vec2 anchoredPosition{0, 0}; // reference pixels
    Vec2 sizeDelta{100, 100};    // reference pixels

    // The rect in screen pixels for the UI's current screen size (UiSystem::screenSize()).
    Rect screenRect() const;
    // The rect in screen pixels for a screen of SCREEN pixels.
    Rect screenRectFor(Vec2 screen) const;
    // Own size in reference pixels (what sizeDelta means once anchors stretch).
    Vec2 size() const { return frameFor(uiScreenSize()).local.size(); }

    // Lays this node out inside PARENT.
    UiFrame layoutIn(const UiFrame& parent) const;
    UiFrame frameFor(Vec2 screen) const;

    // The UI's current screen size (the one UiSystem holds, or 1920x1080 without a UiSystem).
    static Vec2 uiScreenSize();

    void SetAnchoredPosition(float x, float y) { anchoredPosition = {x, y}; }

    // The first RectTransform on O, as O.getComponent finds it, without searching the components
    // each time it is asked.
    static RectTransform* on(const SceneObject& o);
    // The canvases and rects from this object up to its root (see detail::UiChain).
    const detail::UiChain& chain() const { return chain_.of(object()); }

private:
    detail::UiComponentMark<RectTransform> mark_;
    mutable detail::UiChain chain_;
};

// Layout frame of an object (the rect of its nearest RectTransform, else its canvas), for a
// screen of SCREEN pixels. Objects outside every canvas lay out against the bare screen.
UiFrame uiFrameOf(const SceneObject& o, Vec2 screen);

class Canvas : public Behaviour {
public:
    int sortOrder = 0;                    // higher draws on top and is hit first
    bool scaleWithScreenSize = true;      // false: constantScale is used
    Vec2 referenceResolution{1920, 1080}; // pixels the content is authored for
    float matchWidthOrHeight = 0.5f;      // 0 = follow width, 1 = follow height
    float constantScale = 1;              // screen pixels per reference pixel when not scaling

    // Screen pixels per reference pixel on a screen of SCREEN pixels.
    float scaleFactor(Vec2 screen) const;
    // The frame of the canvas itself: the whole screen.
    UiFrame rootFrame(Vec2 screen) const;
    // The canvas a UI object belongs to: the outermost Canvas among it and its ancestors.
    static Canvas* rootOf(const SceneObject& o);
    // True when every Canvas from O up to the root is enabled and O is shown.
    static bool isLive(const SceneObject& o);
    // The first Canvas on O, as O.getComponent finds it, without searching the components each
    // time it is asked.
    static Canvas* on(const SceneObject& o);

private:
    float computeScaleFactor(Vec2 screen) const;
    detail::UiComponentMark<Canvas> mark_;
    // scaleFactor's last answer and what it was worked out from.
    struct Scale {
        bool known = false;
        Vec2 screen{0}, reference{0};
        float match = 0, factor = 1;
    };
    mutable Scale scale_;
};

} // namespace hb
