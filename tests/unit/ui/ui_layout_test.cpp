#include "ui/ui_fixture.h"

#include <cmath>

using namespace hb;
using hbtest::UiProbe;
using hbtest::UiTest;

HB_TYPE(UiProbe) {
    t.method("Clicked", &UiProbe::Clicked);
    t.method("Named", &UiProbe::Named);
    t.method("Level", &UiProbe::Level);
}

namespace {

void expectRect(const Rect& r, Vec2 min, Vec2 max, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 0.05f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.05f) << what;
    EXPECT_NEAR(r.max.x, max.x, 0.05f) << what;
    EXPECT_NEAR(r.max.y, max.y, 0.05f) << what;
}

struct ScreenCase {
    Vec2 screen;
    float scale; // reference pixels → screen pixels, matching width and height half each
};

} // namespace

// The same layout on a desktop screen, a smaller window and a wide phone.
TEST_F(UiTest, AnchorsFollowTheScreenAtThreeSizes) {
    SceneObject* c = canvas("Hud");
    RectTransform* corner =
        rect(c, "Corner", {0, 0}, {0, 0}, {20, 30}, {200, 100}, {0, 0})->getComponent<RectTransform>();
    RectTransform* bar =
        rect(c, "TopBar", {0, 1}, {1, 1}, {0, 0}, {0, 100}, {0.5f, 1})->getComponent<RectTransform>();
    SceneObject* panel = rect(c, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 400});
    // Stretched inside the panel with a 10-pixel margin, then offset.
    RectTransform* inner =
        rect(panel, "Inner", {0, 0}, {1, 1}, {5, 0}, {-20, -20})->getComponent<RectTransform>();

    for (const ScreenCase& k : {ScreenCase{{1920, 1080}, 1.f}, ScreenCase{{1280, 720}, 2.f / 3.f},
                                ScreenCase{{2400, 1080}, std::sqrt(1.25f)}}) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y);
        ui.setScreenSize(k.screen);
        const float s = k.scale;
        EXPECT_NEAR(c->getComponent<Canvas>()->scaleFactor(k.screen), s, 1e-4f);
        expectRect(corner->screenRect(), {20 * s, 30 * s}, {220 * s, 130 * s}, "corner");
        expectRect(bar->screenRect(), {0, k.screen.y - 100 * s}, {k.screen.x, k.screen.y}, "top bar");
        const Vec2 mid = k.screen * 0.5f;
        expectRect(inner->screenRect(), mid + Vec2(-390 + 5, -190) * s, mid + Vec2(390 + 5, 190) * s,
                   "inner");
    }

    // A scaled parent scales its children about its pivot (panel animations rely on it).
    ui.setScreenSize({1920, 1080});
    panel->transform.localScale = {0.5f, 0.5f, 1};
    expectRect(inner->screenRect(), Vec2(960, 540) + Vec2(-192.5f, -95), Vec2(960, 540) + Vec2(197.5f, 95),
               "inner, panel at half scale");
}

// Layering: sort order first, then hierarchy order; hidden, disabled and non-target graphics
// let the pointer through, and draw order matches.
TEST_F(UiTest, TopMostShownRaycastTargetWinsAndDrawOrderMatches) {
    // Created first but sorted above the menu.
    SceneObject* popup = canvas("Popup", 5);
    SceneObject* menu = canvas("Menu", 0);
    Image* back = image(menu, "Back", kMin, kMax, {0, 0}, {0, 0}, {0, 0, 1, 1});
    Image* badge = image(menu, "Badge", {1, 1}, {1, 1}, {-50, -50}, {100, 100}, {0, 1, 0, 1});
    Image* cover = image(popup, "Cover", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {1, 0, 0, 1});
    const Vec2 left{200, 500}, right{1500, 500}, corner{1900, 1060};

    EXPECT_EQ(ui.raycast(left).graphic, cover);
    EXPECT_EQ(ui.raycast(right).graphic, back);
    EXPECT_EQ(ui.raycast(corner).graphic, badge) << "a later sibling is on top";

    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[0].color, back->color);
    EXPECT_EQ(list.quads[1].color, badge->color);
    EXPECT_EQ(list.quads[2].color, cover->color);
    // Quads are top-left based, y down: the badge in the top-right corner starts at y 0.
    EXPECT_EQ(list.quads[1].min, Vec2(1820, 0));
    EXPECT_EQ(list.quads[1].max, Vec2(1920, 100));

    cover->raycastTarget = false;
    EXPECT_EQ(ui.raycast(left).graphic, back) << "not a raycast target";
    cover->raycastTarget = true;
    cover->object().setActive(false);
    EXPECT_EQ(ui.raycast(left).graphic, back) << "hidden";
    cover->object().setActive(true);
    popup->getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(ui.raycast(left).graphic, back) << "canvas disabled";
    list.quads.clear();
    ui.buildDrawList(1920, 1080, list);
    EXPECT_EQ(list.quads.size(), 2u) << "a disabled canvas draws nothing";
    menu->setActive(false);
    EXPECT_EQ(ui.raycast(left).graphic, nullptr);
}

TEST_F(UiTest, FillAmountStaysWithinZeroToOneOnEveryWrite) {
    Image* bar = image(canvas("Hud"), "Stamina", kMin, kMax, {0, 0}, {0, 0});
    bar->fillMethod = FillMethod::Horizontal;
    struct Case {
        float write, expect;
    };
    for (const Case& k :
         {Case{0.25f, 0.25f}, Case{-0.5f, 0}, Case{1.7f, 1}, Case{NAN, 0}, Case{INFINITY, 1}}) {
        bar->setFillAmount(k.write);
        EXPECT_EQ(bar->fillAmount(), k.expect) << "write " << k.write;
    }
    // Content and scripts write through the registered field, which clamps too.
    const FieldInfo* f = TypeRegistry::get().find("Image")->field("fillAmount");
    ASSERT_NE(f, nullptr);
    FieldContext cx;
    ASSERT_TRUE(f->read(bar, Json(3.5), cx));
    EXPECT_EQ(bar->fillAmount(), 1);
    EXPECT_FALSE(f->read(bar, Json("full"), cx));
    EXPECT_EQ(bar->fillAmount(), 1) << "a bad value leaves the old one";

    bar->setFillAmount(0.4f);
    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].fillMethod, int(FillMethod::Horizontal));
    EXPECT_FLOAT_EQ(list.quads[0].fillAmount, 0.4f);
}

TEST_F(UiTest, TextRasterisesIntoTheAtlasAndWraps) {
    SceneObject* c = canvas("Hud");
    auto* label = rect(c, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300})->addComponent<Text>();
    label->text = "Hi";
    label->alignment = TextAnchor::MiddleCenter;
    UiDrawList one;
    ui.buildDrawList(1920, 1080, one);
    ASSERT_EQ(one.quads.size(), 2u);
    EXPECT_EQ(one.quads[0].image, &ui.glyphs().atlas());
    EXPECT_GT(ui.glyphs().atlas().version, 0u);
    // Centred: the pair of glyphs straddles the middle of the screen.
    EXPECT_LT(one.quads[0].min.x, 960);
    EXPECT_GT(one.quads[1].max.x, 960);

    label->text = "Wide words wrap onto more lines";
    UiDrawList wrapped;
    ui.buildDrawList(1920, 1080, wrapped);
    std::vector<float> tops;
    for (auto& q : wrapped.quads)
        if (tops.empty() || std::fabs(q.max.y - tops.back()) > 20) tops.push_back(q.max.y);
    EXPECT_GE(tops.size(), 2u) << "400 pixels do not hold the sentence on one line";
    for (auto& q : wrapped.quads) {
        EXPECT_GE(q.min.x, 760 - 1);
        EXPECT_LE(q.max.x, 1160 + 1);
    }

    // Without the font file text draws nothing and says why once.
    ui.glyphs().setFontPaths("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
    UiDrawList none;
    ui.buildDrawList(1920, 1080, none);
    ui.buildDrawList(1920, 1080, none);
    EXPECT_TRUE(none.quads.empty());
    EXPECT_EQ(log.count("could not be loaded"), 1);
}
