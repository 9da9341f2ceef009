// Procedural texture recipes: pixels, validation and the content file.
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/render/texture_recipe.h"

#include <gtest/gtest.h>

namespace {

using hb::Json;

// The offset is row times width plus column, times four bytes a pixel: x 5, y 5 in an image 8 wide
// starts at byte (5 * 8 + 5) * 4 = 180. Nothing checks the range, so x and y must lie inside the
// image.
std::array<int, 4> px(const hb::CpuImage& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A refused recipe fails the test with the parser's reason but does not stop it; the caller
// carries on with a default recipe instead of reading an empty optional.
hb::TextureRecipe recipe(const char* json) {
    std::string why;
    auto r = hb::parseTextureRecipe(Json::parse(json), &why);
    EXPECT_TRUE(r.has_value()) << why;
    return r.value_or(hb::TextureRecipe{});
}

TEST(TextureRecipe, PatternsPutTheirColoursWhereTheySay) {
    auto solid = hb::generateTexture(recipe(R"({"type": "solid", "size": 8, "colors": ["#ff8000"]})"));
    EXPECT_EQ(solid.width, 8);
    EXPECT_EQ(solid.rgba.size(), 8u * 8 * 4);
    EXPECT_EQ(px(solid, 5, 5), (std::array<int, 4>{255, 128, 0, 255}));

    auto checker = hb::generateTexture(
        recipe(R"({"type": "checker", "size": 16, "cells": 2, "colors": ["#ffffff", "#000000"]})"));
    // Two cells over 16 pixels are 8 pixels each. Pixel 15,0 is one cell across and takes the
    // second colour; 15,15 is one across and one down, which brings back the first.
    EXPECT_EQ(px(checker, 0, 0)[0], 255);
    EXPECT_EQ(px(checker, 15, 0)[0], 0);
    EXPECT_EQ(px(checker, 15, 15)[0], 255);

    auto grad =
        hb::generateTexture(recipe(R"({"type": "gradient", "size": 32, "colors": ["#ff0000", "#0000ff"]})"));
    EXPECT_GT(px(grad, 0, 0)[0], 240); // first colour on top
    EXPECT_GT(px(grad, 0, 31)[2], 240);

    auto tiles = hb::generateTexture(recipe(
        R"({"type": "tiles", "size": 64, "cells": 4, "grout": 0.1, "variation": 0, "colors": ["#ffffff", "#000000"]})"));
    EXPECT_EQ(px(tiles, 0, 0)[0], 0);   // grout at a tile's edge
    // 64 pixels over 4 cells give tiles 16 wide, so 8,8 is the centre of the first one, clear of
    // the grout.
    EXPECT_EQ(px(tiles, 8, 8)[0], 255); // tile middle

    // Noise tiles seamlessly: the left and right columns match closely.
    auto noise = hb::generateTexture(recipe(R"({"type": "noise", "size": 64, "seed": 4})"));
    // Columns 0 and 63 become neighbours when the texture repeats, so they need only be close, not
    // equal. The largest red difference over all rows is what counts.
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        worst = std::max(worst, std::abs(px(noise, 0, y)[0] - px(noise, 63, y)[0]));
    EXPECT_LT(worst, 24);
    // Same recipe, same pixels.
    EXPECT_EQ(noise.rgba, hb::generateTexture(recipe(R"({"type": "noise", "size": 64, "seed": 4})")).rgba);
}

TEST(TextureRecipe, MalformedRecipesAreRejectedWithAReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "plaid"})", "unknown texture type"},
        {R"({"type": "solid", "size": 3})", "size"},
        {R"({"type": "solid", "size": 4096})", "size"},
        {R"({"type": "solid", "colors": ["red"]})", "colors"},
        {R"({"type": "stripes", "direction": "sideways"})", "direction"},
        {R"({"type": "checker", "cells": 0})", "cells"},
        {R"([1, 2])", "object"},
    };
    for (const auto& [json, reason] : cases) {
        SCOPED_TRACE(json);
        // Declared inside the loop so that a reason left by one case cannot satisfy the next.
        std::string why;
        EXPECT_FALSE(hb::parseTextureRecipe(Json::parse(json), &why).has_value());
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
    std::string why; // a missing type means solid
    EXPECT_TRUE(hb::parseTextureRecipe(Json::parse(R"({"size": 8})"), &why).has_value());
}

TEST(TextureLibrary, ContentHoldsTheCatSkinsAndUnknownNamesWarnOnce) {
    hb::setContentRoot(HB_CONTENT_DIR);
    // The capture has to exist before load, or warnings about skipped recipes would be missed.
    hb::LogCapture log;
    hb::TextureLibrary lib;
    ASSERT_TRUE(lib.load());
    EXPECT_FALSE(log.contains("skipped")); // every shipped recipe is valid
    for (const char* skin : {"cat_tabby", "cat_black", "cat_white", "cat_ginger", "cat_calico", "cat_grey"}) {
        SCOPED_TRACE(skin);
        const hb::CpuImage* img = lib.get(skin);
        ASSERT_NE(img, nullptr);
        EXPECT_GT(img->width, 0);
        // The same pointer back means the image was kept, not built again.
        EXPECT_EQ(lib.get(skin), img); // generated once
    }
    EXPECT_EQ(lib.get("no_such_texture"), nullptr);
    EXPECT_EQ(lib.get("no_such_texture"), nullptr);
    EXPECT_EQ(log.count("no recipe named 'no_such_texture'"), 1);
}

TEST(TextureLibrary, ABrokenFileIsReportedAndKeepsGoodEntries) {
    hb::LogCapture log;
    hb::TextureLibrary lib;
    EXPECT_FALSE(lib.load("textures/missing.json"));
    EXPECT_TRUE(log.contains("Textures:"));
    // A failed load leaves the library usable: recipes can still be added and generated.
    lib.add("ok", hb::TextureRecipe{});
    EXPECT_NE(lib.get("ok"), nullptr);
}

} // namespace
