/*
 * Drives the UI widgets through synthetic taps, drags, wheel notches and stepped frames, then
 * checks widget values, listener counts, rect geometry and the built draw list. One group of tests
 * loads scenes from JSON written to a temporary folder, so calls bound by name in content run for
 * real against a probe object. The other group builds its canvas, rects and components in code.
 * Expected positions assume a 1920 by 1080 screen with its centre at (960, 540) and y growing
 * upwards. Steps within a test build on each other, since counters, values and scroll offsets
 * carry over.
 */
#include "ui/ui_fixture.h"

#include <filesystem>
#include <fstream>

using namespace hb;
using hbtest::UiProbe;
using hbtest::UiTest;
namespace fs = std::filesystem;

namespace {

// A content folder with one menu scene whose button is bound by operation name.
class BoundButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id and test name keep folders apart when several tests or several runs of
        // the binary share one temp directory.
        dir = fs::temp_directory_path() / ("hb_ui_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates dir and its scenes subfolder in one call. This has to come before the writes,
        // because an ofstream does not create missing folders and write() does not check for
        // failure.
        fs::create_directories(dir / "scenes");
        write("build.json", R"({"scenes": ["Menu", "BadCall"]})");
        // The unknown method sits between two good calls on purpose: only if the list carries on
        // past it does Clicked get counted. The slider's value of 7 lies outside its 0 to 1 range
        // so that loading has something to clamp.
        write("scenes/Menu.json", R"({"objects": [
            {"id": 1, "name": "Manager", "components": [{"type": "UiProbe"}]},
            {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"id": 3, "name": "Play", "components": [
                    {"type": "RectTransform", "sizeDelta": [300, 120]},
                    {"type": "Image", "color": "#3366ff"},
                    {"type": "Button", "onClick": [
                        {"target": {"ref": 1}, "type": "UiProbe", "method": "Named", "arg": "MainMenu"},
                        {"target": {"ref": 1}, "method": "NoSuchMethod"},
                        {"target": {"ref": 1}, "method": "Clicked"}]}],
                 "children": [{"name": "Label", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Text", "text": "Play"}]}]},
                {"id": 4, "name": "Volume", "components": [
                    {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [1000, 40]},
                    {"type": "Image"},
                    {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 7,
                     "onValueChanged": [{"target": {"ref": 1}, "method": "Level"}]}]}
            ]}
        ]})");
        // This call has a target but no method, which makes it malformed, unlike the well-formed
        // call to an unknown method in Menu.
        write("scenes/BadCall.json", R"({"objects": [
            {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Broken", "components": [{"type": "Button", "onClick": [{"target": {"ref": 1}}]}]}]}
        ]})");
        setContentRoot(dir.string());
    }
    void TearDown() override {
        fs::remove_all(dir);
        UiTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step reads it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

} // namespace

TEST_F(BoundButtonTest, ContentBoundClickRunsThroughTapOnlyWhileInteractable) {
    ASSERT_TRUE(engine.loadSceneImmediate("Menu"));
    frames(1);
    SceneObject* play = engine.findByPath("Canvas/Play");
    auto* probe = engine.findObjectOfType<UiProbe>();
    ASSERT_TRUE(play && probe);

    EXPECT_TRUE(uiTap(*play)) << "the label on top belongs to the button";
    EXPECT_EQ(probe->lastName, "MainMenu");
    EXPECT_EQ(probe->clicks, 1) << "a broken call does not stop the ones after it";
    EXPECT_TRUE(log.contains("NoSuchMethod"));

    int codeClicks = 0;
    // A listener added in code joins the calls from content rather than replacing them, so this
    // second tap raises both codeClicks to 1 and probe->clicks to 2.
    play->getComponent<Button>()->onClick.addListener([&] { ++codeClicks; });
    EXPECT_TRUE(uiTap(*play));
    EXPECT_EQ(codeClicks, 1);

    play->getComponent<Button>()->interactable = false;
    EXPECT_FALSE(uiTap(*play));
    EXPECT_EQ(probe->clicks, 2);
    EXPECT_EQ(codeClicks, 1);
    // Disabled tint: the button image draws greyed and half clear.
    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    ASSERT_FALSE(list.quads.empty());
    // The Canvas object has no Image, so the first quad is the Play button's own.
    EXPECT_NEAR(list.quads[0].color.a, 0.5f, 1e-4f);

    // Interactable is restored first, so that being inactive is the only reason left for the tap
    // to fail.
    play->getComponent<Button>()->interactable = true;
    play->setActive(false);
    EXPECT_FALSE(uiTap(*play)) << "hidden";
}

TEST_F(BoundButtonTest, SliderClampsAndPassesItsValueToBoundCalls) {
    ASSERT_TRUE(engine.loadSceneImmediate("Menu"));
    auto* slider = engine.findByPath("Canvas/Volume")->getComponent<Slider>();
    auto* probe = engine.findObjectOfType<UiProbe>();
    EXPECT_EQ(slider->value(), 1) << "content value clamped to the range";

    std::vector<float> heard;
    slider->onValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider->setValue(0.8f);
    slider->setValue(0.8f); // no change, no notice
    slider->setValue(-3);
    // The slider starts at 1, so 0.8 is a change, the repeat is silent, and -3 is clamped to 0
    // before listeners hear it.
    EXPECT_EQ(heard, (std::vector<float>{0.8f, 0}));
    EXPECT_EQ(probe->levels, heard) << "content calls without an arg get the value";

    // Pressing a quarter of the way along the 1000-pixel track, then dragging to 3/4.
    heard.clear();
    // The track is centred at x 960 and 1000 wide, so it spans 460 to 1460; its y is 540 - 300 =
    // 240. Pressing at 710 gives (710 - 460) / 1000 = 0.25 and moving to 1210 gives 0.75. The
    // release at the same spot must add no third notice. All three events share pointer id 7,
    // which ties them into one gesture.
    ui.pointerDown(7, {960 - 250, 240});
    ui.pointerMove(7, {960 + 250, 240});
    ui.pointerUp(7, {960 + 250, 240});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0], 0.25f, 1e-4f);
    EXPECT_NEAR(heard[1], 0.75f, 1e-4f);

    slider->wholeNumbers = true;
    slider->setRange(0, 10);
    // 12.4 is held to the top of the range, 10, while 3.4 below is inside it and only rounds to 3.
    slider->setValue(12.4f);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(3.4f);
    EXPECT_EQ(slider->value(), 3);
}

TEST_F(BoundButtonTest, MalformedCallFailsTheSceneWithTheFieldNamed) {
    // A call without a method makes the whole load return false, and the log has to name both the
    // event field and the missing key so a content author can find it.
    EXPECT_FALSE(engine.loadSceneImmediate("BadCall"));
    EXPECT_TRUE(log.contains("onClick"));
    EXPECT_TRUE(log.contains("method"));
}

TEST_F(UiTest, SliderFillAndHandleFollowTheValue) {
    SceneObject* track = rect(canvas("Hud"), "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    track->addComponent<Image>();
    auto* fill = rect(track, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0})->getComponent<RectTransform>();
    auto* handle = rect(track, "Handle", {0, 0}, {0, 1}, {0, 0}, {30, 0})->getComponent<RectTransform>();
    auto* s = track->addComponent<Slider>();
    // Both rects are assigned before setValue, which moves them by their anchors: the fill's right
    // anchor and the handle's anchor take the value's fraction of the track. At 0.3 the handle's
    // centre is 760 + 120 = 880.
    s->fillRect = fill;
    s->handleRect = handle;
    s->setValue(0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.3f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.3f);
    EXPECT_NEAR(handle->screenRect().center().x, 960 - 200 + 0.3f * 400, 1e-3f);
}

// A drag that starts on a button inside a scroll view scrolls and does not click; the content
// stays covering the view.
TEST_F(UiTest, ScrollViewDragsAndWheelsWithinBounds) {
    SceneObject* view = rect(canvas("Menu"), "Levels", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    view->addComponent<Image>();
    // Anchor and pivot are both at the top centre, so offset 0 lines the content's top up with the
    // view's top. With 1000 of content in a 400 view, the offset can run from 0 to 600.
    SceneObject* content = rect(view, "Content", {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 1000}, {0.5f, 1});
    auto* sr = view->addComponent<ScrollRect>();
    sr->content = content->getComponent<RectTransform>();
    Image* item = image(content, "Level1", {0.5f, 1}, {0.5f, 1}, {0, -100}, {300, 150});
    int clicks = 0;
    item->object().addComponent<Button>()->onClick.addListener([&] { ++clicks; });
    RectTransform* rt = content->getComponent<RectTransform>();

    const Vec2 onItem = item->screenRect().center();
    drag(1, onItem, onItem + Vec2(0, 300));
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(rt->anchoredPosition.y, 300, 1e-3f);
    // From 300, a drag of 1000 would reach 1300, so the offset is held at 600.
    drag(1, {960, 540}, {960, 1540});
    EXPECT_NEAR(rt->anchoredPosition.y, 600, 1e-3f)
        << "the bottom of the content stops at the bottom of the view";
    // One notch moves the content by 40, from 600 to 560.
    ui.scroll({960, 540}, {0, 1});
    EXPECT_NEAR(rt->anchoredPosition.y, 560, 1e-3f) << "one notch up shows what is above";
    rt->anchoredPosition.y = 0;
    ui.scroll({960, 540}, {0, 1});
    EXPECT_NEAR(rt->anchoredPosition.y, 0, 1e-3f) << "the top cannot come down into the view";

    // Outside the view the content is clipped: no hit, and quads carry the clip rect.
    EXPECT_NE(ui.raycast({960, 540 + 190}).graphic, item);
    rt->anchoredPosition.y = 0;
    EXPECT_EQ(ui.raycast(item->screenRect().center()).graphic, item);
    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    // One quad for the view's image and one for the item, parent first. The item's clip is the
    // view's rect as min x, min y, max x, max y: 960 and 540, each plus or minus 200.
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[1].clip, Vec4(760, 340, 1160, 740));
    EXPECT_TRUE(uiTap(item->object()));
    EXPECT_EQ(clicks, 1);
}

// The result panel's animation plays on unscaled time (the game may be paused), then runs its
// calls once; hiding it midway cancels them.
TEST_F(UiTest, PanelAnimatorRunsOnShownAfterItsAnimation) {
    SceneObject* panel = rect(canvas("Hud"), "LevelComplete", kMin, kMax, {0, 0}, {0, 0});
    panel->addComponent<Image>();
    // Hidden before the animator is added, so the later setActive(true) is what starts the
    // animation.
    panel->setActive(false);
    auto* anim = panel->addComponent<PanelAnimator>();
    anim->duration = 0.5f;
    int shown = 0;
    anim->onShown.addListener([&] { ++shown; });
    // Scaled time barely moves at this rate, so an animation running on it could not finish 0.5
    // seconds within the frames stepped here.
    engine.clock().timeScale = 0.0001f;

    panel->setActive(true);
    // Ten frames must fall short of the 0.5 second duration, and the 25 more below must carry it
    // past the end.
    frames(10);
    EXPECT_TRUE(anim->playing());
    EXPECT_LT(panel->transform.localScale.x, 1);
    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_LT(list.quads[0].color.a, 1) << "fading in";
    frames(25);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(anim->playing());
    EXPECT_EQ(panel->transform.localScale.x, 1);
    frames(30);
    EXPECT_EQ(shown, 1);

    // Shows the panel a second time and hides it partway. The count must stay at 1 even after 60
    // more frames, and the scale must be back at 1 rather than stuck at a midway size.
    panel->setActive(false);
    panel->setActive(true);
    frames(10);
    panel->setActive(false);
    frames(60);
    EXPECT_EQ(shown, 1) << "hidden before the end";
    EXPECT_EQ(panel->transform.localScale.x, 1);
}
