/*
 * Runs the widgets: it registers the fields and methods content can reach by name, binds UI calls
 * to objects, paints images and text, and answers pointer events. Painting receives a rect, scale,
 * tint and clip already resolved in y-up screen pixels and appends y-down quads to the draw list.
 * Text breaking is shared by painting and measuring, so a measured height follows the same line
 * rules as the drawing. Sliders, scroll views and fitted boxes draw nothing here; they write
 * anchors, positions or sizes into RectTransforms, and layout turns those into screen rects. Code
 * that needs the screen size asks the current UiSystem and mostly falls back to 1920x1080 without
 * one.
 */
#include "engine/ui/widgets.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hb {

HB_TYPE(Graphic) {
    t.field("color", &Graphic::color);
    t.field("raycastTarget", &Graphic::raycastTarget);
}

HB_TYPE(Image) {
    t.base<Graphic>();
    t.field("sprite", &Image::sprite);
    t.field("overrideSprite", &Image::overrideSprite);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillAmount", &Image::fill_);
    t.method("SetFillAmount", &Image::setFillAmount);
}

HB_TYPE(Text) {
    t.base<Graphic>();
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
    t.field("wrap", &Text::wrap);
    t.field("bold", &Text::bold);
    t.field("lineSpacing", &Text::lineSpacing);
    t.method("SetText", &Text::SetText);
}

HB_TYPE(Selectable) {
    t.field("interactable", &Selectable::interactable);
    t.field("targetGraphic", &Selectable::targetGraphic);
    t.field("normalColor", &Selectable::normalColor);
    t.field("pressedColor", &Selectable::pressedColor);
    t.field("disabledColor", &Selectable::disabledColor);
    t.method("SetInteractable", &Selectable::SetInteractable);
}

HB_TYPE(Button) {
    t.base<Selectable>();
    t.field("onClick", &Button::onClick);
    t.method("Click", &Button::Click);
}

HB_TYPE(Slider) {
    t.base<Selectable>();
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("vertical", &Slider::vertical);
    // Loading writes value_ directly, with no clamping and no event; awake() then brings it into
    // range and places the visuals.
    t.field("value", &Slider::value_);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.method("SetValue", &Slider::SetValue);
}

HB_TYPE(ScrollRect) {
    t.field("content", &ScrollRect::content);
    t.field("horizontal", &ScrollRect::horizontal);
    t.field("vertical", &ScrollRect::vertical);
    t.field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    t.field("clipContent", &ScrollRect::clipContent);
}

HB_TYPE(FitToText) {
    t.field("text", &FitToText::text);
    t.field("padding", &FitToText::padding);
    t.field("minHeight", &FitToText::minHeight);
    t.field("maxHeight", &FitToText::maxHeight);
}

HB_TYPE(PanelAnimator) {
    t.field("duration", &PanelAnimator::duration);
    t.field("startScale", &PanelAnimator::startScale);
    t.field("fade", &PanelAnimator::fade);
    t.field("unscaledTime", &PanelAnimator::unscaledTime);
    t.field("onShown", &PanelAnimator::onShown);
}

// Bindings ---------------------------------------------------------------------------------------

void UiCall::bind(bool offersValue) const {
    bindDone_ = true;
    SceneObject* o = target.get();
    if (!o) return; // reported when pressed
    // A stored argument decides the kind even when the event offers a value: a call with arg 5
    // looks for a method by ArgKind::Int. Only without one does the offered float, or no argument
    // at all, shape the search.
    const MemberKind kind = arg.kind != ArgKind::None ? MemberKind::method(arg.kind)
                            : offersValue             ? MemberKind::methodOffered(ArgKind::Float)
                                                      : MemberKind::method();
    const std::string who =
        "UI call " + (type.empty() ? "" : type + ".") + method + " to '" + o->path() + "'";
    bound_ = bindOn(*o, type, method, kind, who);
    if (!bound_ || arg.kind == ArgKind::None) return; // a value offered at the call is fitted then
    // The stored argument is converted once to the parameter kind of the method found, and
    // invoke() then reuses fitted_ on each call.
    if (auto a = fitArgument(bound_.method->arg, arg)) {
        fitted_ = *a;
    } else {
        logError("{}: argument '{}' does not fit {}", who, arg.s, argKindName(bound_.method->arg));
        // The method was found, but its status becomes a failure so that the call is not made with
        // an argument that does not fit.
        bound_.status = BindStatus::WrongKind;
    }
}

// Returns false when the target is gone, the binding failed or the component has been removed;
// otherwise the result is that of the bound call. The target and its component are looked up on
// each invocation, so objects destroyed after binding are noticed.
bool UiCall::invoke(const MethodArg* value) const {
    SceneObject* o = target.get();
    if (!o) {
        logWarning("UI: call '{}' skipped: its target object is gone", method);
        return false;
    }
    bindOnce(value != nullptr);
    if (!bound_) return false; // reported when it was bound
    Behaviour* chosen = bound_.on(o);
    if (!chosen) {
        logWarning("UI: call '{}.{}' skipped: '{}' no longer has that component", bound_.typeName, method,
                   o->name);
        return false;
    }
    MethodArg a = fitted_;
    // The event's value is used only when content stored no argument and the method takes one.
    // With a stored 3, a slider moving to 0.5 still passes 3.
    if (arg.kind == ArgKind::None && value && bound_.method->arg != ArgKind::None) a = *value;
    return bound_.call(*chosen, a);
}

// Builds the call in a local and moves it to out only at the end, so a failed read leaves out as
// it was. Only "type" and "arg" may be absent.
bool FieldCodec<UiCall>::read(const Json& j, UiCall& out, FieldContext& cx) {
    if (!j.is_object()) {
        cx.error = "expected a call {\"target\": {\"ref\": id}, \"method\": name}";
        return false;
    }
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty()) {
        cx.error = "a call needs a \"method\" name";
        return false;
    }
    if (!j.contains("target")) {
        cx.error = "a call needs a \"target\" {\"ref\": id}";
        return false;
    }
    UiCall c;
    SceneObject* o = readObjectRef(j["target"], cx);
    if (!o) return false;
    c.target = o;
    c.method = j["method"].get<std::string>();
    if (j.contains("type")) {
        if (!j["type"].is_string()) {
            cx.error = "a call's \"type\" must be a component type name";
            return false;
        }
        c.type = j["type"].get<std::string>();
    }
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // The integer test must precede the general number test, which integers also pass: 3 is
        // stored as Int, 3.5 as Float. A null counts as no argument, while a non-finite number
        // falls through to the error.
        if (a.is_string())
            c.arg = MethodArg::ofString(a.get<std::string>());
        else if (a.is_boolean())
            c.arg = MethodArg::ofBool(a.get<bool>());
        else if (a.is_number_integer())
            c.arg = MethodArg::ofInt(a.get<int>());
        else if (a.is_number() && std::isfinite(a.get<double>()))
            c.arg = MethodArg::ofFloat(a.get<float>());
        else if (!a.is_null()) {
            cx.error = "a call's \"arg\" must be a string, number or true/false";
            return false;
        }
    }
    out = std::move(c);
    return true;
}

// An empty type and a None argument are left out, which read() accepts as their absence.
Json FieldCodec<UiCall>::write(const UiCall& c) {
    Json j{{"target", writeEntityRef(c.target.get())}, {"method", c.method}};
    if (!c.type.empty()) j["type"] = c.type;
    switch (c.arg.kind) {
    case ArgKind::Int:
        j["arg"] = c.arg.i;
        break;
    case ArgKind::Float:
        j["arg"] = c.arg.f;
        break;
    case ArgKind::Bool:
        j["arg"] = c.arg.b;
        break;
    case ArgKind::String:
        j["arg"] = c.arg.s;
        break;
    case ArgKind::None:
        break;
    }
    return j;
}

// Enum codecs ------------------------------------------------------------------------------------

namespace {
std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}
// Accepts either an index or a name in any letter case, so 2 and "Vertical" give the same fill
// method. An index outside the table, an unknown name and any other JSON type share the error at
// the end, and out stays unchanged.
template <class E, size_t N>
bool readNamed(const Json& j, E& out, FieldContext& cx, const char* const (&names)[N], const char* what) {
    if (j.is_number_integer()) {
        const int v = j.get<int>();
        if (v >= 0 && v < int(N)) {
            out = E(v);
            return true;
        }
    } else if (j.is_string()) {
        const std::string s = lower(j.get<std::string>());
        for (size_t i = 0; i < N; ++i)
            if (s == lower(names[i])) {
                out = E(int(i));
                return true;
            }
    }
    cx.error = std::string("expected ") + what;
    return false;
}
// The position in each table is the enum's numeric value, for reading and writing alike, so the
// order must match the enum.
const char* const kFillNames[] = {"none", "horizontal", "vertical", "radial360"};
// Three names per row, from top to bottom; Text::paint relies on this order when it splits the
// value into column and row.
const char* const kAnchorNames[] = {"upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                    "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};
} // namespace

bool FieldCodec<FillMethod>::read(const Json& j, FillMethod& out, FieldContext& cx) {
    return readNamed(j, out, cx, kFillNames, "a fill method: none, horizontal, vertical or radial360");
}
Json FieldCodec<FillMethod>::write(const FillMethod& f) {
    // The clamp keeps a value outside the enum from indexing past the table; its upper bound has
    // to follow the table's length.
    return kFillNames[std::clamp(int(f), 0, 3)];
}
bool FieldCodec<TextAnchor>::read(const Json& j, TextAnchor& out, FieldContext& cx) {
    return readNamed(j, out, cx, kAnchorNames, "an alignment such as \"middleCenter\"");
}
Json FieldCodec<TextAnchor>::write(const TextAnchor& a) {
    return kAnchorNames[std::clamp(int(a), 0, 8)];
}

// Graphics ---------------------------------------------------------------------------------------

namespace {

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Emits one quad; R is in y-up screen pixels, UVTL/UVBR are the picture corners at the top-left
// and bottom-right of the quad.
void emit(UiPaint& p, const Rect& r, Vec2 uvTL, Vec2 uvBR, Color c, const CpuImage* img,
          FillMethod fill = FillMethod::None, float amount = 1) {
    UiQuad q;
    // The flip swaps top and bottom: on a screen 1080 high, y from 100 to 300 becomes 780 to 980.
    q.min = {r.min.x, p.screen.y - r.max.y};
    q.max = {r.max.x, p.screen.y - r.min.y};
    q.uvMin = uvTL;
    q.uvMax = uvBR;
    q.color = c;
    q.image = img;
    q.fillMethod = int(fill);
    q.fillAmount = amount;
    // The clip is flipped the same way and packed as left, top, right, bottom. Unclipped quads
    // keep the default clip of UiQuad.
    if (p.clipped)
        q.clip = {p.clip.min.x, p.screen.y - p.clip.max.y, p.clip.max.x, p.screen.y - p.clip.min.y};
    p.out->quads.push_back(q);
}

} // namespace

Rect Graphic::screenRect() const {
    const UiSystem* ui = findUi();
    return uiFrameOf(object(), ui ? ui->screenSize() : Vec2(1920, 1080)).screen();
}

void Image::paint(UiPaint& p) const {
    const Color c = times(color, p.tint);
    if (c.a <= 0) return;
    if (fillMethod != FillMethod::None && fillAmount() <= 0) return;
    const CpuImage* img = activeSprite().image();
    const int border = img ? spriteBorder(activeSprite().name) : 0;
    // A radial fill needs the whole picture in one quad, because the sliced path passes no fill to
    // its pieces. Hence it wins over a border.
    if (border <= 0 || fillMethod == FillMethod::Radial360) {
        emit(p, p.rect, {0, 0}, {1, 1}, c, img, fillMethod, fillAmount());
        return;
    }
    // A sliced bar fills by drawing into its filled part, rounded end and all.
    Rect r = p.rect;
    // The rect itself is shortened, so 200 pixels at 0.25 become a complete nine-slice 50 pixels
    // wide, and the pieces below are emitted without a fill.
    if (fillMethod == FillMethod::Horizontal) r.max.x = r.min.x + r.size().x * fillAmount();
    if (fillMethod == FillMethod::Vertical) r.max.y = r.min.y + r.size().y * fillAmount();
    for (const SlicePiece& s : nineSlice(r, {float(img->width), float(img->height)}, float(border), p.scale))
        emit(p, s.rect, s.uvTL, s.uvBR, c, img);
}

// Returns index ranges into u with an exclusive end, and at least one line even for empty input,
// which callers need for lines.size() - 1. With advances of 10 and a limit of 40, "aa bb" breaks
// at its last letter, where 40 + 10 exceeds the limit, and gives {0,2} and {3,5}.
std::vector<TextLine> breakLines(const std::u32string& u, const std::function<float(char32_t)>& advance,
                                 float limit, bool wrap) {
    std::vector<TextLine> lines;
    // Trailing spaces are trimmed so they do not shift centred or right-aligned lines. Spaces may
    // run past the limit, since they never start a break themselves.
    auto close = [&](size_t begin, size_t end) {
        while (end > begin && u[end - 1] == U' ')
            --end;
        lines.push_back({begin, end});
    };
    size_t start = 0, lastSpace = std::u32string::npos;
    float width = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        const char32_t cp = u[i];
        if (cp == U'\n') {
            close(start, i);
            start = i + 1;
            width = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        const float adv = advance(cp);
        // Only a space since the line began can take the break; without one the word runs on.
        if (wrap && cp != U' ' && width + adv > limit && lastSpace != std::u32string::npos) {
            close(start, lastSpace);
            start = lastSpace + 1;
            // The part of the word already read moves to the new line, so its width is added up
            // again before the current character counts.
            width = 0;
            for (size_t k = start; k < i; ++k)
                width += advance(u[k]);
            lastSpace = std::u32string::npos;
        }
        if (cp == U' ') lastSpace = i;
        width += adv;
    }
    close(start, u.size());
    return lines;
}

// Yields up to nine pieces, or none when the rect or picture has no area. The negated comparisons
// also reject NaN.
std::vector<SlicePiece> nineSlice(const Rect& r, Vec2 picture, float border, float scale) {
    std::vector<SlicePiece> out;
    const Vec2 size = r.size();
    if (!(size.x > 0 && size.y > 0) || !(picture.x > 0 && picture.y > 0)) return out;
    // The border is in picture pixels and at most half the shorter side, so the uv cuts cannot
    // cross.
    const float b = std::clamp(border, 0.f, std::min(picture.x, picture.y) * 0.5f);
    // Corners grow with the scale but stop at half the rect: border 16 at scale 2 gives 32 pixels,
    // yet only 20 in a rect 40 high, where top and bottom corners meet.
    const float c = std::min({b * std::max(scale, 0.f), size.x * 0.5f, size.y * 0.5f});
    if (!(c > 0)) {
        out.push_back({r, {0, 0}, {1, 1}});
        return out;
    }
    // Columns left to right and rows bottom to top, in screen pixels and in uv (y down).
    const float xs[4] = {r.min.x, r.min.x + c, r.max.x - c, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + c, r.max.y - c, r.max.y};
    const float us[4] = {0, b / picture.x, 1 - b / picture.x, 1};
    // Rows run upwards while v runs downwards, so the values descend. For a 64 pixel picture with
    // border 16, the bottom row spans v 0.75 to 1, and its top-left corner takes vs[row + 1].
    const float vs[4] = {1, 1 - b / picture.y, b / picture.y, 0};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Middle strips vanish when the corners meet, and such empty pieces are skipped.
            if (!(xs[col + 1] > xs[col]) || !(ys[row + 1] > ys[row])) continue;
            out.push_back({{{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}},
                           {us[col], vs[row + 1]},
                           {us[col + 1], vs[row]}});
        }
    return out;
}

void Text::paint(UiPaint& p) const {
    if (text.empty() || !p.glyphs) return;
    const Color c = times(color, p.tint);
    if (c.a <= 0) return;
    GlyphCache& g = *p.glyphs;
    if (!g.available(bold)) return;
    // Glyphs are requested at their final pixel size instead of being stretched: size 24 at scale
    // 1.5 asks for 36.
    const int px = std::clamp(int(std::lround(float(fontSize) * p.scale)), 1, 512);
    const FontMetrics m = g.metrics(bold, px);
    // Zero, negative or non-finite spacing counts as 1, here and in measureHeight().
    const float lineH = m.lineHeight * (std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1);
    const std::u32string u = decodeUtf8(text);
    auto advance = [&](char32_t cp) {
        const Glyph* gl = g.glyph(bold, px, cp);
        return gl ? gl->advance : 0.f;
    };

    const std::vector<TextLine> lines = breakLines(u, advance, p.rect.size().x, wrap);

    // Splits the anchor into column and row: middleRight is 5, so column 2 and row 1.
    const int col = int(alignment) % 3, row = int(alignment) / 3;
    // Baseline gaps between lines, plus the ascent above the first and the descent below the last.
    // Three lines of 20 with ascender 15 and descender 5 make 60, so a block centred on y 100
    // starts at 130.
    const float blockH = float(lines.size() - 1) * lineH + m.ascender + m.descender;
    const Rect& r = p.rect;
    const float top = row == 0 ? r.max.y : row == 1 ? r.center().y + blockH * 0.5f : r.min.y + blockH;
    const CpuImage* atlas = &g.atlas();
    for (size_t li = 0; li < lines.size(); ++li) {
        const size_t end = lines[li].end;
        float w = 0;
        for (size_t k = lines[li].begin; k < end; ++k)
            w += advance(u[k]);
        float pen = col == 0 ? r.min.x : col == 1 ? r.center().x - w * 0.5f : r.max.x - w;
        // Pen and baseline snap to whole pixels to keep glyph edges sharp.
        pen = std::round(pen);
        const float baseline = std::round(top - m.ascender - float(li) * lineH);
        for (size_t k = lines[li].begin; k < end; ++k) {
            const Glyph* gl = g.glyph(bold, px, u[k]);
            if (!gl) continue;
            // A glyph without an atlas picture draws nothing but still moves the pen.
            if (gl->inAtlas) {
                Rect q;
                q.min = {pen + gl->bearing.x, baseline + gl->bearing.y - gl->size.y};
                q.max = {q.min.x + gl->size.x, baseline + gl->bearing.y};
                emit(p, q, gl->uvMin, gl->uvMax, c, atlas);
            }
            pen += gl->advance;
        }
    }
}

// Remembers one measurement, keyed by all the inputs and the glyph cache generation. Asking in
// turn for two widths therefore measures each time.
float Text::preferredHeight(GlyphCache& g, float width) const {
    Measured& k = measured_;
    // Compared by value (NaN never matches, so it is measured again): content, scripts and code
    // all write these fields directly.
    if (k.glyphs == g.generation() && k.fontSize == fontSize && k.bold == bold && k.wrap == wrap &&
        k.lineSpacing == lineSpacing && k.width == width && k.text == text)
        return k.height;
    const float h = measureHeight(g, width);
    k = {g.generation(), text, fontSize, bold, wrap, lineSpacing, width, h};
    return h;
}

float Text::measureHeight(GlyphCache& g, float width) const {
    if (text.empty() || !g.available(bold)) return 0;
    // No screen scale is applied, unlike in paint(), so width and result are in the same layout
    // units as fontSize.
    const int px = std::clamp(fontSize, 1, 512);
    const FontMetrics m = g.metrics(bold, px);
    const float lineH = m.lineHeight * (std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1);
    const auto lines = breakLines(
        decodeUtf8(text),
        [&](char32_t cp) {
            const Glyph* gl = g.glyph(bold, px, cp);
            return gl ? gl->advance : 0.f;
        },
        width, wrap);
    return float(lines.size() - 1) * lineH + m.ascender + m.descender;
}

// Sets the height of this object's rect from the text's current width. The minimum is applied last
// and beats the maximum: a text needing 320 with maxHeight 200 gives 200, but 250 if minHeight is
// 250. A maxHeight of 0 or less means no cap.
void FitToText::lateUpdate() {
    Text* t = text.get();
    RectTransform* rt = RectTransform::on(object());
    UiSystem* ui = findUi();
    if (!t || !rt || !ui) return;
    const float width = uiFrameOf(t->object(), ui->screenSize()).local.size().x;
    float h = t->preferredHeight(ui->glyphs(), width) + padding;
    if (maxHeight > 0) h = std::min(h, maxHeight);
    rt->sizeDelta.y = std::max(h, minHeight);
}

// Selectable and button --------------------------------------------------------------------------

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

bool Button::pointerDown(const PointerEvent&) {
    // Refusing while already pressed keeps a second finger from taking over the button.
    if (!interactable || pressed_) return false;
    pressed_ = true;
    return true;
}

void Button::pointerUp(const PointerEvent&, bool inside) {
    const bool was = pressed_;
    // Cleared before Click(), so listeners already see the button as released.
    pressed_ = false;
    if (was && inside) Click();
}

void Button::Click() {
    // Checked again here because the button may have been disabled since the press, and content
    // can call Click by name without any press.
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.invoke();
}

// Slider -----------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
    // A reversed range is allowed, so the bounds are sorted first. Non-finite input becomes the
    // lower bound before the clamp, which would let NaN through.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Listeners run last, after value_ and the visuals are up to date, and only if the clamped value
// changed. Dragging on beyond the end of the track raises no further events.
void Slider::setValue(float v) {
    const float before = value_;
    value_ = clampValue(v);
    updateVisuals();
    if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

void Slider::setRange(float min, float max) {
    minValue = min;
    maxValue = max;
    // Passing the old value through setValue() fits it to the new range: 8 in a new range of 0 to
    // 5 becomes 5, and listeners hear of it.
    setValue(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::awake() {
    Selectable::awake();
    value_ = clampValue(value_);
    updateVisuals();
}

// Only anchors on the sliding axis change, so the visuals stay proportional when the track is
// resized. The fill stretches from 0 to n, while both handle anchors meet at n.
void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int axis = vertical ? 1 : 0;
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin[axis] = 0;
        f->anchorMax[axis] = n;
    }
    if (RectTransform* h = handleRect.get()) h->anchorMin[axis] = h->anchorMax[axis] = n;
}

// Measures against the parent of the handle, or else of the fill, because their anchors are
// fractions of that parent; this puts the handle's anchor under the pointer. On a track 200 pixels
// long starting at x 100, a pointer at 150 gives 0.25, or 2 in a range of 0 to 8.
void Slider::setFromPointer(Vec2 pos) {
    const SceneObject* track = &object();
    if (RectTransform* h = handleRect.get(); h && h->object().parent())
        track = h->object().parent();
    else if (RectTransform* f = fillRect.get(); f && f->object().parent())
        track = f->object().parent();
    const UiSystem* ui = findUi();
    const Rect r = uiFrameOf(*track, ui ? ui->screenSize() : Vec2(1920, 1080)).screen();
    const int axis = vertical ? 1 : 0;
    const float len = r.size()[axis];
    const float n = len > 0 ? clamp01((pos[axis] - r.min[axis]) / len) : 0;
    setValue(minValue + n * (maxValue - minValue));
}

bool Slider::pointerDown(const PointerEvent& e) {
    if (!interactable || pressed_) return false;
    pressed_ = true;
    setFromPointer(e.position);
    return true;
}

void Slider::pointerDrag(const PointerEvent& e) {
    // Testing interactable again stops a drag when the slider is disabled halfway.
    if (pressed_ && interactable) setFromPointer(e.position);
}

void Slider::pointerUp(const PointerEvent&, bool) {
    pressed_ = false;
}

// Scroll view ------------------------------------------------------------------------------------

bool ScrollRect::pointerDown(const PointerEvent&) {
    return content.isValid();
}

void ScrollRect::pointerDrag(const PointerEvent& e) {
    moveContent(e.delta);
}

namespace {
// Gives the factor between screen pixels and the units of anchoredPosition. Zero becomes 1 so
// callers can divide by it: at scale 2, a drag of 30 pixels moves the content 15 units.
Vec2 parentScale(const RectTransform& rt, Vec2 screen) {
    const SceneObject* p = rt.object().parent();
    const Vec2 s = p ? uiFrameOf(*p, screen).scale : Vec2(1);
    return {s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1};
}
} // namespace

void ScrollRect::moveContent(Vec2 screenDelta) {
    RectTransform* c = content.get();
    if (!c) return;
    const UiSystem* ui = findUi();
    const Vec2 local = screenDelta / parentScale(*c, ui ? ui->screenSize() : Vec2(1920, 1080));
    if (horizontal) c->anchoredPosition.x += local.x;
    if (vertical) c->anchoredPosition.y += local.y;
    clampContent();
}

bool ScrollRect::pointerScroll(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!c) return false;
    Vec2 d = e.scroll;
    d.y = -d.y; // wheel away from the user shows what is above
    // A view that scrolls on one axis follows the stronger wheel axis, so a sideways wheel also
    // moves a vertical list.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    // Wheel steps are multiplied by the sensitivity in layout units, without the division by scale
    // that dragging needs.
    if (horizontal) c->anchoredPosition.x += d.x * scrollSensitivity;
    if (vertical) c->anchoredPosition.y += d.y * scrollSensitivity;
    clampContent();
    return true;
}

// Compares content and view in screen pixels and pushes the content back by the smallest offset on
// each enabled axis. For a view from 0 to 100, content from 20 to 320 moves by -20, and smaller
// content from -10 to 30 moves by 10.
void ScrollRect::clampContent() {
    RectTransform* c = content.get();
    if (!c) return;
    const UiSystem* ui = findUi();
    const Vec2 screen = ui ? ui->screenSize() : Vec2(1920, 1080);
    const Rect view = uiFrameOf(object(), screen).screen();
    const Rect cr = c->screenRectFor(screen);
    const Vec2 ps = parentScale(*c, screen);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float off = 0;
        const bool larger = cr.size()[axis] > view.size()[axis];
        // Larger content must cover the view; smaller content must stay inside it.
        if (larger ? cr.min[axis] > view.min[axis] : cr.min[axis] < view.min[axis])
            off = view.min[axis] - cr.min[axis];
        else if (larger ? cr.max[axis] < view.max[axis] : cr.max[axis] > view.max[axis])
            off = view.max[axis] - cr.max[axis];
        c->anchoredPosition[axis] += off / ps[axis];
    }
}

// Panel show animation ---------------------------------------------------------------------------

void PanelAnimator::onEnable() {
    playing_ = true;
    elapsed_ = 0;
    // Applies the starting pose at once, so the panel does not wait for its first update() at full
    // size.
    apply(0);
}

void PanelAnimator::update() {
    if (!playing_) return;
    elapsed_ += unscaledTime ? engine().clock().unscaledDeltaTime : engine().clock().deltaTime;
    // A duration of zero or less finishes on the first update, and onShown still fires.
    const float t = duration > 0 ? elapsed_ / duration : 1;
    if (t < 1) {
        apply(t);
        return;
    }
    apply(1);
    // Cleared before the event, so a listener that disables and re-enables the panel starts a new
    // run that is not cancelled afterwards.
    playing_ = false;
    onShown.invoke();
}

void PanelAnimator::onDisable() {
    // Hiding midway jumps to the final pose so no partial scale is left behind; onShown is not
    // raised.
    if (playing_) apply(1);
    playing_ = false;
}

void PanelAnimator::apply(float t) {
    t = clamp01(t);
    const float s = startScale + (1 - startScale) * applyEase(Ease::OutBack, t);
    // OutBack overshoots, so the scale may pass 1 before settling; the end is set to exactly 1 to
    // leave no rounding error.
    const float k = t >= 1 ? 1 : s;
    transform().localScale.x = k;
    transform().localScale.y = k;
    alpha_ = fade ? applyEase(Ease::OutQuad, t) : 1;
}

} // namespace hb
