// What the UI keeps between frames (text measurements, layout chains, found canvases) must
// follow every change that can alter it: each case changes one input and compares the kept
// answer with one worked out from scratch.
#include "ui/ui_fixture.h"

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

struct FitCase {
    const char* what;
    std::function<void(FitCacheTest&)> change;
};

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
