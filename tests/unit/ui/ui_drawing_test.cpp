// How images and texts turn into quads: nine-sliced sprites keep their corners at any size,
// and text lines break between words only.
#include "ui_fixture.h"

#include "engine/render/ui_draw_list.h"
#include "engine/ui/widgets.h"

#include <gtest/gtest.h>

using namespace hb;
using namespace hbtest;

namespace {

struct SliceCase {
    Vec2 size;
    float scale;
    float corner; // expected square corner, screen pixels
    size_t pieces;
};

} // namespace

// Corners keep border x scale pixels whatever the rect's size, until the rect is smaller than
// two corners: then they shrink together (a pill's ends stay half circles).
TEST(NineSlice, CornersKeepTheirPixelSize) {
    const SliceCase cases[] = {
        {{420, 120}, 1, 16, 9}, // a button
        {{900, 820}, 1, 16, 9}, // a card
        {{220, 34}, 1, 16, 9},  // a thin bar
        {{2000, 40}, 2, 20, 6}, // wide and low at twice the scale: half the height, no middle row
        {{32, 32}, 1, 16, 4},   // exactly two corners: no edges or middle
        {{300, 100}, 0.667f, 16 * 0.667f, 9},
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " at " << c.scale);
        const Rect r{{10, 20}, Vec2(10, 20) + c.size};
        const auto pieces = nineSlice(r, {64, 64}, 16, c.scale);
        ASSERT_EQ(pieces.size(), c.pieces);
        const SlicePiece& bottomLeft = pieces.front();
        const SlicePiece& topRight = pieces.back();
        EXPECT_NEAR(bottomLeft.rect.size().x, c.corner, 1e-3f);
        EXPECT_NEAR(bottomLeft.rect.size().y, c.corner, 1e-3f);
        EXPECT_NEAR(topRight.rect.size().x, c.corner, 1e-3f);
        EXPECT_EQ(bottomLeft.rect.min, r.min);
        EXPECT_EQ(topRight.rect.max, r.max);
        // The corner shows the picture's corner: its bottom-left quarter (uv y down).
        EXPECT_EQ(bottomLeft.uvTL, Vec2(0, 0.75f));
        EXPECT_EQ(bottomLeft.uvBR, Vec2(0.25f, 1));
        EXPECT_EQ(topRight.uvTL, Vec2(0.75f, 0));
        float area = 0;
        for (const SlicePiece& p : pieces)
            area += p.rect.size().x * p.rect.size().y;
        EXPECT_NEAR(area, c.size.x * c.size.y, 1e-2f) << "the pieces tile the rect";
    }
    EXPECT_TRUE(nineSlice({{0, 0}, {0, 50}}, {64, 64}, 16, 1).empty()) << "nothing to draw";
    EXPECT_EQ(nineSlice({{0, 0}, {50, 50}}, {64, 64}, 0, 1).size(), 1u) << "no border: one stretched quad";
}

// Through the UI: a rounded image draws nine quads, a circle one; a sliced bar fills by
// drawing into its filled part.
TEST_F(UiTest, SlicedImagesDrawNineQuadsAndFillByTheirFilledPart) {
    SceneObject* c = canvas("Hud");
    Image* bar = image(c, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    bar->sprite.name = "rounded";
    Image* dot = image(c, "Dot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {40, 40});
    dot->sprite.name = "circle";
    UiDrawList list;
    ui.buildDrawList(1920, 1080, list);
    ASSERT_EQ(list.quads.size(), 10u);
    EXPECT_NEAR(list.quads[0].max.x - list.quads[0].min.x, 16, 1e-3f);

    bar->fillMethod = FillMethod::Horizontal;
    bar->setFillAmount(0.5f);
    list.quads.clear();
    ui.buildDrawList(1920, 1080, list);
    ASSERT_EQ(list.quads.size(), 10u);
    EXPECT_NEAR(list.quads[8].max.x - list.quads[0].min.x, 200, 1e-3f)
        << "half the bar, rounded end included";
    EXPECT_EQ(list.quads[8].fillMethod, 0);
}

// With every letter 10 px wide: lines break at spaces, never inside a word.
TEST(TextWrap, BreaksBetweenWordsOnly) {
    struct Case {
        const char32_t* text;
        float limit;
        bool wrap;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {U"hello world", 100, true, {U"hello", U"world"}},
        {U"fits exactly", 120, true, {U"fits exactly"}},
        {U"a wordtoolongforitsline b", 100, true, {U"a", U"wordtoolongforitsline", U"b"}},
        {U"wordtoolongforitsline", 50, true, {U"wordtoolongforitsline"}},
        {U"Find the key   then the door", 120, true, {U"Find the key", U"then the", U"door"}},
        {U"one\ntwo three", 1000, true, {U"one", U"two three"}},
        {U"no wrap at all here", 50, false, {U"no wrap at all here"}},
        {U"", 100, true, {U""}},
    };
    for (const Case& c : cases) {
        const std::u32string u = c.text;
        const auto lines = breakLines(
            u, [](char32_t) { return 10.f; }, c.limit, c.wrap);
        std::vector<std::u32string> got;
        for (const TextLine& l : lines)
            got.push_back(u.substr(l.begin, l.end - l.begin));
        EXPECT_EQ(got, c.lines) << "limit " << c.limit;
    }
}
