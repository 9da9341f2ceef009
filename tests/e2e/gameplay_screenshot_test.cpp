// The gameplay scene in a real window under Xvfb: the house, the player character and the HUD
// are on screen. Each is checked by hiding it and seeing its pixels change.
#include "engine/render/png_image.h"
#include "support/run_game.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool load(const std::string& path) { return hb::readPng(path, w, h, rgba); }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

// Share of pixels inside [x0,x1)×[y0,y1) whose colour moved by more than 24 in some channel.
double changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0, moved = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 24) {
                    ++moved;
                    break;
                }
        }
    return n ? double(moved) / n : 0;
}

} // namespace

TEST(GameplayScreenshot, ShowsTheHouseThePlayerAndTheHud) {
    e2e::XvfbDisplay x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();
    e2e::TempDir d;
    const std::string full = d.path() + "/full.png", noCat = d.path() + "/nocat.png",
                      noHud = d.path() + "/nohud.png";
    const std::string script = d.write("shots.scenario", "wait 4\n"
                                                         "screenshot " +
                                                             full +
                                                             "\n"
                                                             "set Characters/Cat active false\n"
                                                             "wait-frames 2\n"
                                                             "screenshot " +
                                                             noCat +
                                                             "\n"
                                                             "set Characters/Cat active true\n"
                                                             "set HUDCanvas active false\n"
                                                             "wait-frames 2\n"
                                                             "screenshot " +
                                                             noHud +
                                                             "\n"
                                                             "quit\n");
    auto r = e2e::runGame(
        {"--data-dir", d.path(), "--scene", "Gameplay", "--size", "1280x720", "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (r.err.find("No window") != std::string::npos) GTEST_SKIP() << "no GL window under Xvfb";
    Shot a, cat, hud;
    ASSERT_TRUE(a.load(full) && cat.load(noCat) && hud.load(noHud)) << r.err;
    ASSERT_EQ(a.w, 1280);
    ASSERT_EQ(a.h, 720);

    // The house: the lower middle of the frame is floor, walls and furniture, not one flat colour.
    int distinct = 0;
    std::vector<bool> seen(1 << 15);
    for (int y = 360; y < 720; y += 3)
        for (int xx = 0; xx < 1280; xx += 3) {
            const uint8_t* p = a.at(xx, y);
            const int key = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
            if (!seen[key]) {
                seen[key] = true;
                ++distinct;
            }
        }
    EXPECT_GT(distinct, 40) << "the scene looks flat";
    // The player character stands in the middle of the picture.
    EXPECT_GT(changed(a, cat, 540, 260, 740, 500), 0.05) << "hiding the cat changed nothing in the middle";
    // The HUD: its corners (counters top left, pause top right, controls bottom) go when it is hidden.
    EXPECT_GT(changed(a, hud, 0, 0, 400, 90), 0.2) << "no HUD counters top left";
    EXPECT_GT(changed(a, hud, 1080, 0, 1280, 110), 0.2) << "no HUD buttons top right";
}

// --quality holds for the whole run (nothing chooses another for the machine), and the levels
// draw differently: quality 2 has shadows and a sharper picture, quality 0 neither.
TEST(GameplayScreenshot, ForcedQualityHoldsAndLowAndHighDiffer) {
    e2e::XvfbDisplay x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();
    e2e::TempDir d;
    Shot shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string q = i == 0 ? "0" : "2", png = d.path() + "/q" + q + ".png";
        auto r = e2e::runGame({"--data-dir", d.path(), "--level", "0:2", "--size", "1280x720", "--quality", q,
                               "--seconds", "3", "--screenshot", png});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (r.err.find("No window") != std::string::npos) GTEST_SKIP() << "no GL window under Xvfb";
        EXPECT_EQ(r.err.find("Graphics quality"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("at quality " + q), std::string::npos) << r.err;
        ASSERT_TRUE(shots[i].load(png)) << r.err;
    }
    EXPECT_GT(changed(shots[0], shots[1], 0, 200, 1280, 720), 0.005) << "quality 0 and 2 look the same";
}
