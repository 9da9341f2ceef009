// What the UI keeps between frames (text measurements, layout chains, found canvases) must
// follow every change that can alter it: each case changes one input and compares the kept
// answer with one worked out from scratch.
#include "ui/ui_fixture.h"

#include <cmath>
#include <functional>

using namespace hb;
using hbtest::UiTest;

namespace {

// A card sized to its text (pinned at the top, stretched across the screen less 660 reference
// pixels a side, so its width follows the screen's shape) with the text inset 20 pixels.
class FitCacheTest : public UiTest {
public: // the cases below change it from outside
    using UiTest::ui;
    SceneObject* hud = canvas("Hud");
    SceneObject* card = rect(hud, "Card", {0, 1}, {1, 1}, {0, -40}, {-1320, 200}, {0.5f, 1});
    SceneObject* label = rect(card, "Label", kMin, kMax, {0, 0}, {-40, -40});
    SceneObject* narrow = rect(hud, "Narrow", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 400});
    Text* text = label->addComponent<Text>();
    FitToText* fit = card->addComponent<FitToText>();

    void SetUp() override {
        UiTest::SetUp();
        text->text = "Find the key under the blue rug, then open the garden door before the owner wakes up";
        fit->text = text;
        fit->padding = 40;
    }
    float cardHeight() const { return card->getComponent<RectTransform>()->sizeDelta.y; }
    // The text's height measured by a text that has never measured anything.
    float freshHeight() {
        Text fresh;
        fresh.text = text->text;
        fresh.fontSize = text->fontSize;
        fresh.bold = text->bold;
        fresh.wrap = text->wrap;
        fresh.lineSpacing = text->lineSpacing;
        const float width = uiFrameOf(*label, ui.screenSize()).local.size().x;
        return fresh.preferredHeight(ui.glyphs(), width) + fit->padding;
    }
};

// One change to a fixture of type T, named for the failure message.
template <class T>
struct Change {
    const char* what;
    std::function<void(T&)> change;
};
using FitCase = Change<FitCacheTest>;

} // namespace

// Every input of the fit, changed between two frames: the card takes the new height at once.
TEST_F(FitCacheTest, AFittedCardFollowsEveryChangeToItsText) {
    const FitCase cases[] = {
        {"text written", [](FitCacheTest& t) { t.text->text += " and hide behind the sofa until dark"; }},
        {"text set by call", [](FitCacheTest& t) { t.text->SetText("Short"); }},
        {"font size", [](FitCacheTest& t) { t.text->fontSize = 48; }},
        {"line spacing", [](FitCacheTest& t) { t.text->lineSpacing = 2; }},
        {"wrap off", [](FitCacheTest& t) { t.text->wrap = false; }},
        {"box resized", [](FitCacheTest& t) { t.card->getComponent<RectTransform>()->sizeDelta.x = -1600; }},
        {"inset changed",
         [](FitCacheTest& t) { t.label->getComponent<RectTransform>()->sizeDelta.x = -400; }},
        {"screen resized",
         [](FitCacheTest& t) {
             t.ui.setScreenSize({2400, 1080});
         }},
        {"text reparented", [](FitCacheTest& t) { t.label->setParent(t.narrow, false); }},
        {"font gone",
         [](FitCacheTest& t) { t.ui.glyphs().setFontPaths("/nonexistent/a.ttf", "/nonexistent/b.ttf"); }},
    };
    for (const FitCase& k : cases) {
        SCOPED_TRACE(k.what);
        FitCacheTest& t = *this;
        ui.setScreenSize({1920, 1080});
        fit->lateUpdate();
        fit->lateUpdate(); // the second frame gives the kept answer
        const float before = cardHeight();
        ASSERT_FLOAT_EQ(before, freshHeight());
        k.change(t);
        fit->lateUpdate();
        EXPECT_NE(cardHeight(), before) << "the change must alter the fit for this case to test anything";
        EXPECT_FLOAT_EQ(cardHeight(), freshHeight());
        // Back as it was for the next case.
        text->text = "Find the key under the blue rug, then open the garden door before the owner wakes up";
        text->fontSize = 32;
        text->lineSpacing = 1;
        text->wrap = true;
        card->getComponent<RectTransform>()->sizeDelta.x = -1320;
        label->getComponent<RectTransform>()->sizeDelta.x = -40;
        label->setParent(card, false);
        ui.glyphs().setFontPaths(GlyphCache::kRegularPath, GlyphCache::kBoldPath);
    }
}

namespace {

// Layout and liveness worked out from scratch by walking the components, as the UI did before it
// kept anything.
UiFrame freshFrame(const SceneObject& o, Vec2 screen);
UiFrame freshCanvasFrame(const Canvas& c, Vec2 screen) {
    float s = c.constantScale > 0 ? c.constantScale : 1;
    if (c.scaleWithScreenSize) {
        const float logW = std::log2(screen.x / c.referenceResolution.x);
        const float logH = std::log2(screen.y / c.referenceResolution.y);
        s = std::exp2(logW + (logH - logW) * clamp01(c.matchWidthOrHeight));
    }
    return {{Vec2(0), screen / s}, Vec2(s), Vec2(0)};
}
Canvas* freshRoot(const SceneObject& o) {
    Canvas* found = nullptr;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) found = c;
    return found;
}
UiFrame freshRectFrame(const RectTransform& rt, Vec2 screen) {
    if (Canvas* c = rt.object().getComponent<Canvas>(); c && freshRoot(rt.object()) == c)
        return freshCanvasFrame(*c, screen);
    const SceneObject* p = rt.object().parent();
    return rt.layoutIn(p ? freshFrame(*p, screen) : UiFrame{{Vec2(0), screen}, Vec2(1), Vec2(0)});
}
UiFrame freshFrame(const SceneObject& o, Vec2 screen) {
    if (Canvas* c = o.getComponent<Canvas>(); c && freshRoot(o) == c) return freshCanvasFrame(*c, screen);
    if (RectTransform* rt = o.getComponent<RectTransform>()) return freshRectFrame(*rt, screen);
    if (const SceneObject* p = o.parent()) return freshFrame(*p, screen);
    return {{Vec2(0), screen}, Vec2(1), Vec2(0)};
}
bool freshLive(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    bool any = false;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) {
            if (!c->enabled()) return false;
            any = true;
        }
    return any;
}

// What the UI answers about one object.
struct Answer {
    Rect rect;
    Vec2 scale{0};
    bool live = false;
    const Canvas* root = nullptr;
    bool operator==(const Answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << "rect " << a.rect.min.x << "," << a.rect.min.y << " - " << a.rect.max.x << ","
              << a.rect.max.y << " scale " << a.scale.x << " live " << a.live << " root " << a.root;
}

// Top (no canvas) > Hud (canvas) > Panel (rect) > Holder (no rect) > Item (rect), and a second
// canvas Other at a constant scale with a rect Slot in it.
class LayoutCacheTest : public UiTest {
public: // the cases below change it from outside
    using UiTest::engine;
    using UiTest::frames;
    using UiTest::ui;
    SceneObject *top, *hud, *panel, *holder, *item, *other, *slot;
    Canvas* hudCanvas;

    RectTransform* rt(SceneObject* o) { return o->getComponent<RectTransform>(); }
    Answer kept(const SceneObject& o) {
        const UiFrame f = uiFrameOf(o, ui.screenSize());
        return {f.screen(), f.scale, Canvas::isLive(o), Canvas::rootOf(o)};
    }
    Answer fresh(const SceneObject& o) {
        const UiFrame f = freshFrame(o, ui.screenSize());
        return {f.screen(), f.scale, freshLive(o), freshRoot(o)};
    }
    void build() {
        top = engine.createObject("Top");
        hud = engine.createObject("Hud", top);
        hudCanvas = hud->addComponent<Canvas>();
        panel = rect(hud, "Panel", {0, 0}, {0.5f, 1}, {30, -20}, {-100, -200}, {0, 1});
        holder = engine.createObject("Holder", panel);
        item = rect(holder, "Item", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {300, 120});
        other = canvas("Other");
        other->getComponent<Canvas>()->scaleWithScreenSize = false;
        other->getComponent<Canvas>()->constantScale = 0.5f;
        slot = rect(other, "Slot", {1, 0}, {1, 0}, {-200, 100}, {100, 100});
    }
    void SetUp() override {
        UiTest::SetUp();
        build();
    }
};

using LayoutCase = Change<LayoutCacheTest>;

} // namespace

// Each change that can move a widget or switch it off, made between two queries: the kept
// layout chain, canvas scale and found components answer as a walk from scratch does.
TEST_F(LayoutCacheTest, KeptLayoutFollowsEveryChangeThatCanMoveOrHideAWidget) {
    const LayoutCase cases[] = {
        {"screen resized",
         [](LayoutCacheTest& t) {
             t.ui.setScreenSize({1280, 720});
         }},
        {"anchored position written", [](LayoutCacheTest& t) { t.rt(t.panel)->anchoredPosition.x += 50; }},
        {"anchors written",
         [](LayoutCacheTest& t) {
             t.rt(t.panel)->anchorMax = {1, 1};
         }},
        {"pivot written",
         [](LayoutCacheTest& t) {
             t.rt(t.item)->pivot = {0, 0};
         }},
        {"size set by name",
         [](LayoutCacheTest& t) {
             FieldContext cx;
             ASSERT_TRUE(TypeRegistry::get()
                             .find("RectTransform")
                             ->field("sizeDelta")
                             ->read(t.rt(t.panel), Json::array({0, 0}), cx));
         }},
        {"parent scaled",
         [](LayoutCacheTest& t) {
             t.panel->transform.localScale = {0.5f, 0.8f, 1};
         }},
        {"reference resolution",
         [](LayoutCacheTest& t) {
             t.hudCanvas->referenceResolution = {1280, 720};
         }},
        {"match width or height", [](LayoutCacheTest& t) { t.hudCanvas->matchWidthOrHeight = 1; }},
        {"constant scale", [](LayoutCacheTest& t) { t.hudCanvas->scaleWithScreenSize = false; }},
        {"reparented into another canvas", [](LayoutCacheTest& t) { t.item->setParent(t.slot, false); }},
        {"holder reparented out of every canvas",
         [](LayoutCacheTest& t) { t.holder->setParent(nullptr, false); }},
        {"rect added on the way",
         [](LayoutCacheTest& t) {
             t.holder->addComponent<RectTransform>()->anchoredPosition = {25, 0};
         }},
        {"rect destroyed on the way",
         [](LayoutCacheTest& t) {
             t.engine.destroy(t.rt(t.panel));
             t.frames(1);
         }},
        {"canvas added above",
         [](LayoutCacheTest& t) {
             t.top->addComponent<Canvas>()->referenceResolution = {960, 540};
         }},
        {"canvas destroyed",
         [](LayoutCacheTest& t) {
             t.engine.destroy(t.hudCanvas);
             t.frames(1);
         }},
        {"nested canvas added disabled",
         [](LayoutCacheTest& t) { t.panel->addComponent<Canvas>()->setEnabled(false); }},
        {"canvas disabled", [](LayoutCacheTest& t) { t.hudCanvas->setEnabled(false); }},
        {"parent hidden", [](LayoutCacheTest& t) { t.panel->setActive(false); }},
    };
    for (const LayoutCase& k : cases) {
        SCOPED_TRACE(k.what);
        LayoutCacheTest& t = *this;
        ui.setScreenSize({2400, 1080});
        for (const SceneObject* o : {item, holder, panel})
            EXPECT_EQ(kept(*o), fresh(*o)) << "before, " << o->name;
        const Answer before = kept(*item);
        k.change(t);
        EXPECT_NE(fresh(*item), before) << "the change must alter the answer for this case to test anything";
        for (const SceneObject* o : {item, holder, panel})
            EXPECT_EQ(kept(*o), fresh(*o)) << o->name;
        EXPECT_EQ(rt(item)->screenRect(), fresh(*item).rect);
        // The next case starts from a new hierarchy.
        for (SceneObject* o : {top, other, holder})
            if (!o->parent()) engine.destroy(o);
        frames(1);
        build();
    }
}
