// ui/widgets: the UI components — images, text labels, buttons, sliders, scroll views and the
// panel show animation — and the click bindings content attaches to them.
//
// Widgets are behaviours on objects under a Canvas; the game shows and hides the objects.
// Drawing and hit testing walk the canvases (ui_system.h). Fields below are the content names.
//
// Content-bound calls (UiCall), as in a button's "onClick":
//   {"target": {"ref": 12}, "type": "GameManager", "method": "ChangeScene", "arg": "MainMenu"}
// "type" picks the component on the target ("" or absent: the first that has the method);
// "arg" (string, number or bool) is optional. A slider's calls without "arg" get the slider's
// value when their method takes a number. Calls are resolved when the content loads
// (scene/resolver.h): a type not in this build is one info line, a missing or mistyped method an
// error line, and such a call does nothing when pressed. A call whose target is gone logs a
// warning; the other calls still run.
// Depends on the scene core, ui/rect_transform, ui/sprite, ui/pointer.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/scene/resolver.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace hb {

class GlyphCache;
struct UiDrawList;

// Bindings ---------------------------------------------------------------------------------------

struct UiCall {
    Ref<SceneObject> target;
    std::string type;   // registered component type on the target; empty: any
    std::string method; // registered method name
    MethodArg arg;      // kind None when the content gave no "arg"
    // Resolves the call against its target (and reports a miss). OFFERS_VALUE: the event passes
    // a number (a slider's value) that a call without "arg" may take. Done when content loads;
    // otherwise at the first invoke.
    void bind(bool offersValue) const;
    void bindOnce(bool offersValue) const {
        if (!bindDone_) bind(offersValue);
    }
    // Calls the method. VALUE is offered when the content gave no "arg" (slider values).
    bool invoke(const MethodArg* value = nullptr) const;

private:
    mutable Binding bound_;
    mutable MethodArg fitted_; // ARG in the kind the method takes
    mutable bool bindDone_ = false;
};

template <>
struct FieldCodec<UiCall> {
    static bool read(const Json& j, UiCall& out, FieldContext& cx);
    static Json write(const UiCall& c);
    static void remap(UiCall& c, const RemapTable& t) { FieldCodec<Ref<SceneObject>>::remap(c.target, t); }
};

// Listeners of one widget event: content calls run first, then code listeners in the order
// added. A copy (template instantiation) keeps the content calls only.
template <class... A>
class UiEvent {
public:
    using Listener = std::function<void(A...)>;
    std::vector<UiCall> calls;

    UiEvent() = default;
    UiEvent(const UiEvent& o) : calls(o.calls) {}
    UiEvent& operator=(const UiEvent& o) {
        calls = o.calls;
        return *this;
    }
    // Returns an id for removeListener.
    int addListener(Listener f) {
        listeners_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Listeners added or removed while it runs take effect at the next invoke.
    void invoke(A... args) const {
        for (const UiCall& c : calls)
            c.bindOnce(sizeof...(A) == 1);
        const auto callsNow = calls;
        const auto listenersNow = listeners_;
        for (const UiCall& c : callsNow) {
            if constexpr (sizeof...(A) == 1) {
                const MethodArg v = MethodArg::ofFloat(float(args...));
                c.invoke(&v);
            } else {
                c.invoke();
            }
        }
        for (auto& l : listenersNow)
            l.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};
using UiAction = UiEvent<>;
using UiFloatEvent = UiEvent<float>;

template <class... A>
struct FieldCodec<UiEvent<A...>> {
    static bool read(const Json& j, UiEvent<A...>& out, FieldContext& cx) {
        if (!FieldCodec<std::vector<UiCall>>::read(j, out.calls, cx)) return false;
        for (UiCall& c : out.calls)
            c.bind(sizeof...(A) == 1);
        return true;
    }
    static Json write(const UiEvent<A...>& e) { return FieldCodec<std::vector<UiCall>>::write(e.calls); }
    static void remap(UiEvent<A...>& e, const RemapTable& t) {
        FieldCodec<std::vector<UiCall>>::remap(e.calls, t);
    }
};

// A float kept within 0..1 on every write, content and scripts included.
struct UnitFloat {
    float value = 1;
    static float clamp(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; } // NaN → 0
};
template <>
struct FieldCodec<UnitFloat> {
    static bool read(const Json& j, UnitFloat& out, FieldContext& cx) {
        float v = 0;
        if (!FieldCodec<float>::read(j, v, cx)) return false;
        out.value = UnitFloat::clamp(v);
        return true;
    }
    static Json write(const UnitFloat& u) { return u.value; }
};

// Graphics ---------------------------------------------------------------------------------------

// What a graphic draws into (filled by the UI system).
struct UiPaint {
    Rect rect;       // screen pixels, y up
    float scale = 1; // screen pixels per reference pixel (font sizes)
    Color tint;      // button tint × panel fade, multiplied into the colour
    Rect clip;       // screen pixels; empty() when not clipped
    bool clipped = false;
    Vec2 screen{1920, 1080};
    GlyphCache* glyphs = nullptr;
    UiDrawList* out = nullptr;
};

// Base of everything drawn: a colour and whether it catches pointers.
class Graphic : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true; // false: pointers pass through to what lies below
    virtual void paint(UiPaint& p) const = 0;
    Rect screenRect() const;
};

enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
template <>
struct FieldCodec<FillMethod> {
    // "none", "horizontal", "vertical", "radial360" or 0..3.
    static bool read(const Json& j, FillMethod& out, FieldContext& cx);
    static Json write(const FillMethod& f);
};

// One piece of a nine-sliced picture: where it goes (y-up screen pixels) and which part of the
// picture it shows (uv, (0,0) the picture's top-left).
struct SlicePiece {
    Rect rect;
    Vec2 uvTL, uvBR;
};
// The nine pieces of a picture PICTURE pixels wide and high with BORDER pixels of corner, drawn
// into R at SCALE screen pixels per picture pixel. Corners are square: border x scale, or
// half the rect's smaller side when that is less. Pieces of zero width or height are left out.
std::vector<SlicePiece> nineSlice(const Rect& r, Vec2 picture, float border, float scale);

// A picture (or solid quad) filling the object's rect; a sprite with a border is nine-sliced.
//   sprite          picture name (sprite.h); empty: solid colour
//   overrideSprite  drawn instead of sprite while set
//   fillMethod      how a partial fill shows (horizontal from the left, vertical from the
//                   bottom, radial360 clockwise from the top); a nine-sliced picture
//                   fills horizontally or vertically by drawing into the filled part only, so
//                   a rounded bar keeps its rounded end
//   fillAmount      0..1, clamped on every write (progress and stamina bars)
class Image : public Graphic {
public:
    Sprite sprite;
    Sprite overrideSprite;
    FillMethod fillMethod = FillMethod::None;

    float fillAmount() const { return fill_.value; }
    void setFillAmount(float v) { fill_.value = UnitFloat::clamp(v); }
    const Sprite& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
    void paint(UiPaint& p) const override;

    UnitFloat fill_; // registered as "fillAmount"
};

enum class TextAnchor : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct FieldCodec<TextAnchor> {
    // "upperLeft" .. "lowerRight" (any letter case) or 0..8.
    static bool read(const Json& j, TextAnchor& out, FieldContext& cx);
    static Json write(const TextAnchor& a);
};

// One laid-out line of a text: [begin, end) in its code points, trailing spaces left out.
struct TextLine {
    size_t begin = 0, end = 0;
    bool operator==(const TextLine&) const = default;
};
// Breaks TEXT into lines no wider than LIMIT where it can: at spaces only, so a word never
// splits (a word wider than the line has a line of its own and runs past it). '\n' always
// breaks; WRAP false keeps each paragraph on one line. ADVANCE is a code point's width.
std::vector<TextLine> breakLines(const std::u32string& text, const std::function<float(char32_t)>& advance,
                                 float limit, bool wrap);

// A text label in DejaVu Sans, laid out inside the object's rect.
//   fontSize     reference pixels (rasterised at the canvas scale, so it stays crisp)
//   alignment    9-way, within the rect
//   wrap         break lines at spaces to fit the rect width, never inside a word ('\n'
//                always breaks)
//   lineSpacing  multiple of the font's line height
class Text : public Graphic {
public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool bold = false;
    float lineSpacing = 1;

    void SetText(std::string t) { text = std::move(t); }
    void paint(UiPaint& p) const override;
    // Height in reference pixels of the text laid out WIDTH reference pixels wide; 0 without a
    // font or a text. A fitted card asks every frame: the last answer is kept and given again
    // while the text, its font settings, WIDTH and the glyph cache's generation are as they were.
    float preferredHeight(GlyphCache& glyphs, float width) const;

private:
    float measureHeight(GlyphCache& glyphs, float width) const;
    struct Measured {
        uint64_t glyphs = 0; // GlyphCache::generation(); 0: nothing measured yet
        std::string text;
        int fontSize = 0;
        bool bold = false, wrap = false;
        float lineSpacing = 0, width = 0, height = 0;
    };
    mutable Measured measured_;
};

// Sizes its object's rect to a text: each frame the rect's height (sizeDelta.y) becomes the
// text's height at its current width plus `padding`, kept within minHeight..maxHeight
// (maxHeight 0: no limit). Pairs with a rect pinned at its top (pivot y 1), so a longer text
// grows the card downward. Reference pixels.
//   text       the measured text (a child's)
//   padding    reference pixels around the text: heading, margins
class FitToText : public Behaviour {
public:
    Ref<Text> text;
    float padding = 40;
    float minHeight = 0;
    float maxHeight = 0;
    void lateUpdate() override;
};

// Interactive widgets ----------------------------------------------------------------------------

// Shared by buttons and sliders: the interactable flag and the colour tint of the target
// graphic (the graphic's colour is multiplied by the tint of the current state).
class Selectable : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // default: the first graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void awake() override;
    bool isPressed() const { return pressed_; }
    Color currentTint() const {
        return !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    }
    void onDisable() override { pressed_ = false; }
    void pointerCancel() override { pressed_ = false; }
    void SetInteractable(bool on) { interactable = on; }

protected:
    bool pressed_ = false; // held by a pointer (one at a time)
};

// Clicks on release inside the same button, while interactable.
class Button : public Selectable {
public:
    UiAction onClick;
    bool pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool inside) override;
    // Runs the click listeners now (as a completed press would), if interactable.
    void Click();
};

// A value in minValue..maxValue, set by pressing or dragging along it.
//   fillRect     stretched from the start to the value (its anchors are rewritten)
//   handleRect   moved to the value (its anchors are rewritten); its parent is the track
//   vertical     false: left to right; true: bottom to top
class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool vertical = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiFloatEvent onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds when wholeNumbers); listeners hear a change only.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setRange(float min, float max);
    float normalizedValue() const;
    void SetValue(float v) { setValue(v); }

    void awake() override;
    void lateUpdate() override { updateVisuals(); }
    bool pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool inside) override;
    bool handlesDrag() const override { return true; }

    float value_ = 0; // registered as "value"; use setValue

private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 screenPos);
    void updateVisuals();
};

// Scrolling content: drag or wheel moves `content` inside this object's rect, kept in view.
//   content            the moving rect (usually a child of the viewport)
//   horizontal/vertical which directions move
//   scrollSensitivity  reference pixels per wheel notch
//   clipContent        graphics below this object are cut to its rect
class ScrollRect : public Behaviour, public PointerHandler {
public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40;
    bool clipContent = true;

    bool pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    bool pointerScroll(const PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
    // Moves content back so it covers the view (or stays inside it when smaller).
    void clampContent();

private:
    void moveContent(Vec2 screenDelta);
    Vec2 dragStart_{0};
};

// Plays a show animation (scale up and fade in) whenever its object is shown, then runs
// onShown: the content's calls, then code listeners. Runs on unscaled time by default, so a
// panel shown while the game is paused still finishes.
//   duration     seconds; 0 finishes at the first frame
//   startScale   scale at the start (1: no scaling)
//   fade         fade the whole panel in from clear
// The panel's own scale is 1 whenever it is not animating.
class PanelAnimator : public Behaviour {
public:
    float duration = 0.25f;
    float startScale = 0.8f;
    bool fade = true;
    bool unscaledTime = true;
    UiAction onShown;

    bool playing() const { return playing_; }
    // Opacity multiplied into every graphic of the panel (1 when idle).
    float alpha() const { return alpha_; }

    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    void apply(float t);
    bool playing_ = false;
    float elapsed_ = 0;
    float alpha_ = 1;
};

} // namespace hb
