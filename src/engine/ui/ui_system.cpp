/*
 * Flattens the live canvases into a list of graphics in paint order and uses it both for drawing
 * and, read backwards, for hit tests, so a press finds what is seen on top. beginFrame() first
 * ends presses whose handler is no longer live, then feeds in the pointer samples, then runs the
 * registered frame steps. An accepted press stays in captures_, which ties later moves and the
 * release to its handler. Drawing enters through the source installed by the constructor.
 * raycast() and buildDrawList() both refill scratch_, so its content does not outlast the next
 * call.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

#include <algorithm>

namespace hb {

namespace {

constexpr int64_t kTapPointer = -2;
UiSystem* g_drawOwner = nullptr; // the UI whose draw source the renderer holds

// Passed down by value, so what one child changes does not reach its siblings.
struct WalkState {
    float alpha = 1;
    Rect clip;
    bool clipped = false;
};

struct Collector {
    Vec2 screen;
    std::vector<UiElement>& out;
    std::vector<Selectable*> selectables;

    // Goes over the components twice: the first pass settles alpha and may drop the whole subtree,
    // so a PanelAnimator also fades graphics listed before it on the same object. Parents are
    // added before their children and are therefore painted beneath them.
    void walk(const SceneObject& o, const UiFrame& frame, WalkState st, bool isRoot) {
        bool clipChildren = false;
        for (auto& c : o.components()) {
            Behaviour* b = c.get();

            // A disabled nested canvas hides everything below it. The root is exempt because
            // findRootCanvases() has already checked it.
            if (!isRoot)
                if (auto* nested = dynamic_cast<Canvas*>(b); nested && !nested->enabled()) return;
            if (!b->enabled()) continue;
            if (auto* anim = dynamic_cast<PanelAnimator*>(b)) st.alpha *= anim->alpha();
        }
        for (auto& c : o.components()) {
            Behaviour* b = c.get();
            if (!b->enabled()) continue;
            if (auto* g = dynamic_cast<Graphic*>(b)) {
                UiElement e;
                e.graphic = g;
                e.rect = frame.screen();
                e.scale = std::max(frame.scale.y, 0.f);
                e.tint = {1, 1, 1, st.alpha};
                e.clip = st.clip;
                e.clipped = st.clipped;
                out.push_back(e);
            } else if (auto* s = dynamic_cast<Selectable*>(b)) {
                selectables.push_back(s);
            } else if (auto* sr = dynamic_cast<ScrollRect*>(b); sr && sr->clipContent) {
                clipChildren = true;
            }
        }
        if (clipChildren) {
            // Set after this object's own graphics were added, so they are not cut by its own
            // scroll area, only its children are. Nested areas narrow each other.
            st.clip = st.clipped ? st.clip.intersect(frame.screen()) : frame.screen();
            st.clipped = true;
        }
        for (auto& ch : o.children()) {
            if (!ch->activeSelf() || ch->isDestroyRequested()) continue;
            const RectTransform* rt = ch->getComponent<RectTransform>();
            // A child without a RectTransform passes its parent's frame on unchanged.
            walk(*ch, rt ? rt->layoutIn(frame) : frame, st, false);
        }
    }
};

void findRootCanvases(const SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.activeInHierarchy() || o.isDestroyRequested()) return;
    if (Canvas* c = o.getComponent<Canvas>()) {
        // A disabled canvas still ends the search here, so canvases beneath it are not taken for
        // roots.
        if (c->enabled()) out.push_back(c);
        return; // canvases inside it belong to it
    }
    for (auto& ch : o.children())
        findRootCanvases(*ch, out);
}

// Takes null and gives null for anything not active and enabled, so the result of a Ref can be
// passed straight in.
PointerHandler* handlerOf(Behaviour* b) {
    if (!b || !b->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PointerHandler*>(b);
}

// The first enabled handler on O or above it, up to its canvas; with DRAG, one that drags.
Behaviour* findHandler(const SceneObject* o, bool needDrag) {
    for (; o; o = o->parent()) {
        for (auto& c : o->components())
            if (PointerHandler* h = handlerOf(c.get()); h && (!needDrag || h->handlesDrag())) return c.get();
        // Checked after the components, so a handler on the root canvas object itself still
        // counts. A canvas that is not its own root does not stop the climb.
        if (Canvas* cv = o->getComponent<Canvas>(); cv && Canvas::rootOf(*o) == cv) break;
    }
    return nullptr;
}

} // namespace

UiSystem* findUi() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findModule<UiSystem>() : nullptr;
}

bool uiTap(SceneObject& target) {
    UiSystem* ui = findUi();
    if (!ui) {
        logWarning("UI: tap on '{}' ignored: no UI is running", target.name);
        return false;
    }
    return ui->tap(target);
}

UiSystem::UiSystem() {
    // Input first, so the touch controls can always reach it (modules must not be created
    // inside another module's frame hook).
    if (Engine* e = Engine::currentOrNull()) e->module<InputSystem>();
    // The newest UI takes over the draw source.
    g_drawOwner = this;
    setUiDrawSource([this](int w, int h, UiDrawList& out) { buildDrawList(w, h, out); });
}

UiSystem::~UiSystem() {
    // The source holds a pointer to this object, so it must be removed before the object goes, but
    // only by its owner: an older UI must not take away the source of a newer one.
    if (g_drawOwner == this) {
        setUiDrawSource({});
        g_drawOwner = nullptr;
    }
}

void UiSystem::setScreenSize(Vec2 px) {
    // A size below one pixel is ignored and the last good one kept.
    if (px.x >= 1 && px.y >= 1) screen_ = px;
}

void UiSystem::collect(std::vector<UiElement>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    Engine& e = Engine::current();
    for (Scene* s : {&e.activeScene(), &e.persistentScene()})
        for (auto& r : s->roots())
            findRootCanvases(*r, canvases);
    // A stable sort keeps scene and tree order among canvases with an equal sortOrder, with the
    // active scene below the persistent one.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    Collector col{screen_, out, {}};
    for (Canvas* c : canvases)
        col.walk(c->object(), c->rootFrame(screen_), {}, true);
    if (col.selectables.empty()) return;
    // Button and slider tints multiply into their target graphics.
    for (Selectable* s : col.selectables) {
        Graphic* g = s->targetGraphic.get();
        if (!g) g = s->object().getComponent<Graphic>(); // the image was added after the button
        if (!g) continue;
        for (UiElement& el : out)
            if (el.graphic == g) {
                const Color t = s->currentTint();
                el.tint = {el.tint.r * t.r, el.tint.g * t.g, el.tint.b * t.b, el.tint.a * t.a};
            }
    }
}

// Rebuilds the list on each call, so a hit test sees what earlier events of the same frame
// changed.
UiSystem::Hit UiSystem::raycast(Vec2 pos) {
    collect(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->rect.contains(pos)) continue;
        if (it->clipped && !it->clip.contains(pos)) continue;
        Hit h;
        h.graphic = it->graphic;
        // The topmost raycast target ends the search even if no handler is found, so a plain panel
        // blocks what lies behind it.
        h.handler = findHandler(&it->graphic->object(), false);
        h.pointer = h.handler ? dynamic_cast<PointerHandler*>(h.handler) : nullptr;
        return h;
    }
    return {};
}

PointerEvent UiSystem::event(int64_t id, const Capture& c, Vec2 pos) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = pos;
    // Measured from c.last, so callers build the event before they update c.last.
    e.delta = pos - c.last;
    e.pressPosition = c.press;
    return e;
}

void UiSystem::pointerDown(int64_t id, Vec2 pos) {
    if (captures_.count(id)) pointerUp(id, pos); // a lost release: end the old press first
    const Hit h = raycast(pos);
    if (!h.graphic) return;
    // Claimed even when the graphic has no handler.
    if (InputSystem* in = Engine::current().findModule<InputSystem>()) in->claimPointer(id);
    if (!h.pointer) return;
    Capture c;
    c.handler = h.handler;
    c.press = c.last = pos;
    // A handler that returns false gets no capture, and so no moves and no release for this press.
    if (h.pointer->pointerDown(event(id, c, pos))) captures_[id] = c;
}

void UiSystem::pointerMove(int64_t id, Vec2 pos) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return;
    Capture& c = it->second;
    Behaviour* b = c.handler.get();
    PointerHandler* h = handlerOf(b);
    if (!h) {
        captures_.erase(it);
        return;
    }
    // Distance is taken from the press point, not from the last move, so slow movement also adds
    // up to a drag. The check passes once per press.
    if (!c.dragging && glm::length(pos - c.press) >= dragThreshold) {
        c.dragging = true;
        if (!h->handlesDrag())
            if (Behaviour* up = findHandler(b->object().parent(), true)) {
                // A drag that starts on a button belongs to the scroll view around it.
                h->pointerCancel();
                // The view above gets a press at the original point, as if it had been pressed
                // from the start, and then the current move as its first drag. If it refuses, the
                // press ends for both, as the first handler has already been cancelled. With no
                // such view, the first handler keeps the press.
                PointerHandler* uh = dynamic_cast<PointerHandler*>(up);
                Capture moved = c;
                moved.handler = up;
                if (!uh->pointerDown(event(id, moved, c.press))) {
                    captures_.erase(it);
                    return;
                }
                c.handler = up;
                b = up;
                h = uh;
            }
    }
    const PointerEvent e = event(id, c, pos);
    c.last = pos;
    h->pointerDrag(e);
}

void UiSystem::pointerUp(int64_t id, Vec2 pos) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return;
    const Capture c = it->second;
    // Removed before the handler is called, so the handler runs with the press already over.
    captures_.erase(it);
    Behaviour* b = c.handler.get();
    PointerHandler* h = handlerOf(b);
    if (!h) return;
    // Compares handlers, not graphics, so a release over another graphic of the same button still
    // counts as inside.
    const bool inside = raycast(pos).handler == b;
    h->pointerUp(event(id, c, pos), inside);
}

void UiSystem::scroll(Vec2 pos, Vec2 notches) {
    const Hit h = raycast(pos);
    if (!h.graphic) return;
    PointerEvent e;
    e.pointerId = kMousePointer;
    e.position = e.pressPosition = pos;
    e.scroll = notches;
    for (const SceneObject* o = &h.graphic->object(); o; o = o->parent()) {
        for (auto& c : o->components())
            if (PointerHandler* ph = handlerOf(c.get()); ph && ph->pointerScroll(e)) return;
        if (Canvas* cv = o->getComponent<Canvas>(); cv && Canvas::rootOf(*o) == cv) return;
    }
}

void UiSystem::cancelAll() {
    // Taken out first, so a callback that changes captures_ does not disturb this loop.
    auto held = std::move(captures_);
    captures_.clear();
    for (auto& [id, c] : held)
        if (PointerHandler* h = handlerOf(c.handler.get())) h->pointerCancel();
}

void UiSystem::dropDeadCaptures() {
    for (auto it = captures_.begin(); it != captures_.end();) {
        Behaviour* b = it->second.handler.get();
        // Also asks for a live canvas, which handlerOf() does not check.
        if (b && b->isActiveAndEnabled() && Canvas::isLive(b->object())) {
            ++it;
            continue;
        }
        // Hidden or its canvas switched off: the press ends without a click.
        if (b) dynamic_cast<PointerHandler*>(b)->pointerCancel();
        it = captures_.erase(it);
    }
}

// Presses at the centre of the target through the normal hit test, so a covered or clipped target
// fails just as it would under a finger.
bool UiSystem::tap(SceneObject& target) {
    if (!target.activeInHierarchy() || !Canvas::isLive(target)) return false;
    const Vec2 c = uiFrameOf(target, screen_).screen().center();
    const Hit h = raycast(c);
    if (!h.handler) return false;
    const SceneObject& ho = h.handler->object();
    // The handler must be on the target or below it; one on a parent does not count as tapping the
    // target.
    if (&ho != &target && !ho.isChildOf(&target)) return false;
    // Without this, a leftover capture would make pointerDown() send a release first.
    captures_.erase(kTapPointer);
    pointerDown(kTapPointer, c);
    if (!isHeld(kTapPointer)) return false;
    pointerUp(kTapPointer, c);
    return true;
}

void UiSystem::dispatchSamples() {
    InputSystem* in = Engine::current().findModule<InputSystem>();
    if (!in) return;
    for (const PointerSample& s : in->pointerSamples()) {
        // Samples are fractions with y down: (0.5, 0.25) on a 1280 by 720 screen becomes (640,
        // 540).
        const Vec2 pos{s.position.x * screen_.x, (1 - s.position.y) * screen_.y};
        switch (s.phase) {
        case PointerSample::Phase::Down:
            pointerDown(s.id, pos);
            break;
        case PointerSample::Phase::Move:
            pointerMove(s.id, pos);
            break;
        case PointerSample::Phase::Up:
            pointerUp(s.id, pos);
            break;
        case PointerSample::Phase::Scroll:
            scroll(pos, s.scroll);
            break;
        }
    }
}

void UiSystem::beginFrame(float dt) {
    glyphs_.beginFrame();
    dropDeadCaptures();
    dispatchSamples();
    std::erase_if(frameSteps_, [](const FrameStep& f) { return !f.behaviour.isValid(); });
    // Steps run from a copy, so one of them may add or remove steps; an added one first runs next
    // frame.
    stepsNow_ = frameSteps_;
    for (const FrameStep& f : stepsNow_)
        if (Behaviour* b = f.behaviour.get(); b && b->isActiveAndEnabled() && f.step)
            f.step->uiFrame(dt, Canvas::isLive(b->object()));
}

void UiSystem::addFrameStep(Behaviour* b) {
    if (!b) return;
    const Ref<Behaviour> r(b);
    for (const FrameStep& f : frameSteps_)
        if (f.behaviour == r) return;
    // The cast gives null for a behaviour without UiFrameStep, and beginFrame() then skips the
    // entry.
    frameSteps_.push_back({r, dynamic_cast<UiFrameStep*>(b)});
}

void UiSystem::removeFrameStep(Behaviour* b) {
    const Ref<Behaviour> r(b);
    std::erase_if(frameSteps_, [&](const FrameStep& f) { return f.behaviour == r; });
}

void UiSystem::buildDrawList(int width, int height, UiDrawList& out) {
    // The size drawn here is also the one later pointer samples are scaled by, which keeps presses
    // aligned with the picture.
    setScreenSize({float(width), float(height)});
    collect(scratch_);
    const auto elements = scratch_; // painting may not change the list, but keep it stable
    for (const UiElement& e : elements) {
        UiPaint p;
        p.rect = e.rect;
        p.scale = e.scale;
        p.tint = e.tint;
        p.clip = e.clip;
        p.clipped = e.clipped;
        p.screen = screen_;
        p.glyphs = &glyphs_;
        p.out = &out;
        e.graphic->paint(p);
    }
}

} // namespace hb
