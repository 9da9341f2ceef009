#include "engine/ui/rect_transform.h"

#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace hb {

HB_TYPE(RectTransform) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
}

HB_TYPE(Canvas) {
    t.field("sortOrder", &Canvas::sortOrder);
    t.field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.field("constantScale", &Canvas::constantScale);
}

namespace {

constexpr UiFrame bareScreen(Vec2 screen) {
    return {{Vec2(0), screen}, Vec2(1), Vec2(0)};
}

// The first component of type T on an object, kept per object in a small table: an answer holds
// while no T was made or destroyed anywhere and the object has as many components as it had
// (which also covers a T made but not yet on its object when the answer was taken). An object
// made where a destroyed one was finds the other's answer only when neither had a T, and then
// it is right.
template <class T>
class FoundOn {
public:
    T* get(const SceneObject& o) {
        const auto at = reinterpret_cast<uintptr_t>(&o);
        Entry& e = slots_[((at >> 4) ^ (at >> 11)) % kSlots];
        const size_t n = o.components().size();
        const uint64_t v = detail::UiComponentMark<T>::version;
        if (e.object != &o || e.version != v || e.components != n) e = {&o, n, v, o.getComponent<T>()};
        return e.found;
    }

private:
    struct Entry {
        const SceneObject* object = nullptr;
        size_t components = 0;
        uint64_t version = 0;
        T* found = nullptr;
    };
    static constexpr size_t kSlots = 64;
    Entry slots_[kSlots];
};

FoundOn<RectTransform> g_rects;
FoundOn<Canvas> g_canvases;

} // namespace

namespace detail {

const UiChain& UiChain::of(const SceneObject& o) {
    bool same = !levels.empty() && levels[0].object == &o && hierarchy == SceneObject::hierarchyVersion() &&
                canvases == UiComponentMark<Canvas>::version &&
                rects == UiComponentMark<RectTransform>::version;
    for (size_t i = 0; same && i < levels.size(); ++i) {
        const Level& l = levels[i];
        same = l.object->components().size() == l.components &&
               l.object->parent() == (i + 1 < levels.size() ? levels[i + 1].object : nullptr);
    }
    if (same) return *this;
    levels.clear();
    rootCanvas = SIZE_MAX;
    for (const SceneObject* p = &o; p; p = p->parent()) {
        levels.push_back(
            {p, p->components().size(), p->getComponent<RectTransform>(), p->getComponent<Canvas>()});
        if (levels.back().canvas) rootCanvas = levels.size() - 1;
    }
    hierarchy = SceneObject::hierarchyVersion();
    canvases = UiComponentMark<Canvas>::version;
    rects = UiComponentMark<RectTransform>::version;
    return *this;
}

} // namespace detail

Rect UiFrame::screen() const {
    const Vec2 a = toScreen(local.min), b = toScreen(local.max);
    return {glm::min(a, b), glm::max(a, b)};
}

UiFrame RectTransform::layoutIn(const UiFrame& parent) const {
    const Vec2 psize = parent.local.size();
    const Vec2 aMin = parent.local.min + psize * anchorMin;
    const Vec2 aMax = parent.local.min + psize * anchorMax;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    UiFrame f;
    f.local = {pivotPos - size * pivot, pivotPos + size * (Vec2(1) - pivot)};
    // Local scale works about the pivot: parent map after (p - pivot) × k + pivot.
    const Vec2 k{transform().localScale.x, transform().localScale.y};
    f.scale = parent.scale * k;
    f.offset = pivotPos * (Vec2(1) - k) * parent.scale + parent.offset;
    return f;
}

UiFrame RectTransform::frameFor(Vec2 screen) const {
    // From the root canvas (or the bare screen) down: each parent lays out in the one above it,
    // through its first rect, and this rect lays out last.
    const detail::UiChain& c = chain();
    if (c.rootCanvas == 0) return c.levels[0].canvas->rootFrame(screen);
    size_t top = c.levels.size();
    UiFrame f = bareScreen(screen);
    if (c.rootCanvas != SIZE_MAX) {
        top = c.rootCanvas;
        f = c.levels[top].canvas->rootFrame(screen);
    }
    for (size_t i = top - 1; i > 0; --i)
        if (const RectTransform* rt = c.levels[i].rect) f = rt->layoutIn(f);
    return layoutIn(f);
}

RectTransform* RectTransform::on(const SceneObject& o) {
    return g_rects.get(o);
}

Rect RectTransform::screenRectFor(Vec2 screen) const {
    return frameFor(screen).screen();
}

Rect RectTransform::screenRect() const {
    return screenRectFor(uiScreenSize());
}

Vec2 RectTransform::uiScreenSize() {
    if (UiSystem* ui = findUi()) return ui->screenSize();
    return {1920, 1080};
}

UiFrame uiFrameOf(const SceneObject& o, Vec2 screen) {
    // The nearest object with a rect lays out through its chain (a root canvas on it included);
    // objects without one pass on what is above them.
    for (const SceneObject* x = &o; x; x = x->parent()) {
        if (const RectTransform* rt = RectTransform::on(*x)) return rt->frameFor(screen);
        if (Canvas* c = Canvas::on(*x); c && Canvas::rootOf(*x) == c) return c->rootFrame(screen);
    }
    return bareScreen(screen);
}

float Canvas::scaleFactor(Vec2 screen) const {
    if (!scaleWithScreenSize) return constantScale > 0 ? constantScale : 1;
    // Asked for at every layout: the logarithms are worked out again only when an input differs.
    Scale& k = scale_;
    if (k.known && k.screen == screen && k.reference == referenceResolution && k.match == matchWidthOrHeight)
        return k.factor;
    const float f = computeScaleFactor(screen);
    k = {true, screen, referenceResolution, matchWidthOrHeight, f};
    return f;
}

float Canvas::computeScaleFactor(Vec2 screen) const {
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
    const float m = clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

UiFrame Canvas::rootFrame(Vec2 screen) const {
    const float s = scaleFactor(screen);
    return {{Vec2(0), screen / s}, Vec2(s), Vec2(0)};
}

Canvas* Canvas::rootOf(const SceneObject& o) {
    if (const RectTransform* rt = RectTransform::on(o)) {
        const detail::UiChain& c = rt->chain();
        return c.rootCanvas == SIZE_MAX ? nullptr : c.levels[c.rootCanvas].canvas;
    }
    Canvas* found = nullptr;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = Canvas::on(*p)) found = c;
    return found;
}

bool Canvas::isLive(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    bool any = false;
    if (const RectTransform* rt = RectTransform::on(o)) {
        for (const detail::UiChain::Level& l : rt->chain().levels)
            if (const Canvas* c = l.canvas) {
                if (!c->enabled()) return false;
                any = true;
            }
        return any;
    }
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = Canvas::on(*p)) {
            if (!c->enabled()) return false;
            any = true;
        }
    return any;
}

Canvas* Canvas::on(const SceneObject& o) {
    return g_canvases.get(o);
}

} // namespace hb
