// ui/ui_system: the UI module — layout against a screen size, drawing order, hit testing and
// pointer dispatch.
//
// Order: enabled canvases by sortOrder (ties: scene order), and inside a canvas the hierarchy
// depth first (a parent before its children, children in order). Later draws on top, so hit
// testing walks the same list backwards: the top-most shown graphic with raycastTarget under
// the point wins, and the first PointerHandler on its object or above takes the press. A
// graphic without a handler still blocks what lies beneath (a covering panel eats taps).
// Hidden objects, disabled components, disabled canvases and points outside a scroll view's
// clip are skipped.
//
// Input: each frame (beginFrame, after InputSystem) the pointer samples of the InputSystem
// are dispatched; code and tests may call pointerDown/Move/Up/scroll directly. A button clicks
// on release inside the same button.
//
// Headless runs lay out against a virtual screen (default 1920x1080, setScreenSize). With a
// window, the renderer's draw source hands in the drawable size every frame.
// Depends on the scene core, input (pointer samples, claims) and render/ui_draw_list.h.
#pragma once

#include "engine/render/ui_draw_list.h"
#include "engine/scene/handle.h"
#include "engine/scene/module.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace hb {

// One graphic in drawing order, with its layout resolved.
struct UiElement {
    Graphic* graphic = nullptr;
    Rect rect; // screen pixels, y up
    float scale = 1;
    Color tint;
    Rect clip;
    bool clipped = false;
};

class UiSystem : public Module {
public:
    UiSystem();
    ~UiSystem() override;
    int order() const override { return -800; } // after input and the scenario runner
    void beginFrame(float unscaledDt) override;

    // Screen -----------------------------------------------------------------------------------
    void setScreenSize(Vec2 pixels); // ignored unless both sides are >= 1
    Vec2 screenSize() const { return screen_; }

    // Pointers (screen pixels, origin bottom-left, y up) ---------------------------------------
    void pointerDown(int64_t id, Vec2 pos);
    void pointerMove(int64_t id, Vec2 pos);
    void pointerUp(int64_t id, Vec2 pos);
    void scroll(Vec2 pos, Vec2 notches);
    // Cancels every held press (scene changes, focus loss).
    void cancelAll();
    bool isHeld(int64_t id) const { return captures_.count(id) != 0; }
    float dragThreshold = 10; // screen pixels a press moves before it becomes a drag

    // Press and release at the centre of TARGET's rect through hit testing. True when the
    // press reached a handler on TARGET (or below it) that took it: false when TARGET is
    // hidden, covered by another widget, outside its canvas, or not interactable.
    bool tap(SceneObject& target);

    struct Hit {
        Graphic* graphic = nullptr;   // top-most raycast target, or null
        Behaviour* handler = nullptr; // handler that would take a press, or null
        PointerHandler* pointer = nullptr;
    };
    Hit raycast(Vec2 pos);
    // Every shown graphic of every enabled canvas, in drawing order.
    void collect(std::vector<UiElement>& out);

    // Drawing: quads for the screen size W x H (top-left origin, y down, as the renderer wants).
    void buildDrawList(int width, int height, UiDrawList& out);
    GlyphCache& glyphs() { return glyphs_; }

    // Per-frame steps of touch controls (registered in their onEnable, removed in onDisable).
    void addFrameStep(Behaviour* b);
    void removeFrameStep(Behaviour* b);

    void beforeSceneUnload(Scene&) override { cancelAll(); }

private:
    struct Capture {
        Ref<Behaviour> handler;
        Vec2 press{0}, last{0};
        bool dragging = false;
    };
    void dispatchSamples();
    PointerEvent event(int64_t id, const Capture& c, Vec2 pos) const;
    void dropDeadCaptures();

    // A touch control's step, with its step interface found when it was added.
    struct FrameStep {
        Ref<Behaviour> behaviour;
        UiFrameStep* step = nullptr;
    };

    Vec2 screen_{1920, 1080};
    std::unordered_map<int64_t, Capture> captures_;
    std::vector<FrameStep> frameSteps_;
    std::vector<FrameStep> stepsNow_; // the frame's copy, walked while steps come and go
    std::vector<UiElement> scratch_;
    GlyphCache glyphs_;
};

// The current engine's UI taps TARGET (see UiSystem::tap). False without a UiSystem.
bool uiTap(SceneObject& target);

// The current engine's UI, or nullptr when none was made (safe inside module hooks).
UiSystem* findUi();

} // namespace hb
