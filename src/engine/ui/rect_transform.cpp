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
    if (Canvas* c = object().getComponent<Canvas>(); c && Canvas::rootOf(object()) == c)
        return c->rootFrame(screen);
    const SceneObject* p = object().parent();
    return layoutIn(p ? uiFrameOf(*p, screen) : UiFrame{{Vec2(0), screen}, Vec2(1), Vec2(0)});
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
    if (Canvas* c = o.getComponent<Canvas>(); c && Canvas::rootOf(o) == c) return c->rootFrame(screen);
    if (RectTransform* rt = o.getComponent<RectTransform>()) return rt->frameFor(screen);
    if (const SceneObject* p = o.parent()) return uiFrameOf(*p, screen);
    return {{Vec2(0), screen}, Vec2(1), Vec2(0)};
}

float Canvas::scaleFactor(Vec2 screen) const {
    if (!scaleWithScreenSize) return constantScale > 0 ? constantScale : 1;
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
    Canvas* found = nullptr;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) found = c;
    return found;
}

bool Canvas::isLive(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    bool any = false;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) {
            if (!c->enabled()) return false;
            any = true;
        }
    return any;
}

} // namespace hb
