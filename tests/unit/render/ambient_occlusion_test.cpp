// Baked ambient occlusion of the static boxes: where it darkens, where it must not, and how a
// box face is split.
#include "engine/render/ambient_occlusion.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using hb::Aabb;
using hb::Mat4;
using hb::OcclusionField;
using hb::Vec3;

// A 10 × 10 m floor slab (top at y = 0), a wall standing on it along x = 5, the next piece of
// the same wall along z, and a shelf board 0.3 m over the floor.
std::vector<Aabb> room() {
    return {
        {{-5, -0.1f, -5}, {5, 0, 5}},      // 0 floor
        {{4.9f, 0, -5}, {5.1f, 2.5f, 0}},  // 1 wall
        {{4.9f, 0, 0}, {5.1f, 2.5f, 5}},   // 2 the wall's next piece
        {{-2, 0.3f, -2}, {-1, 0.32f, -1}}, // 3 shelf board
    };
}

TEST(AmbientOcclusion, DarkensCornersAndUnderBoardsButNotOpenOrTouchingSurfaces) {
    const OcclusionField f(room());
    const Vec3 up{0, 1, 0}, west{-1, 0, 0};
    const float open = f.at({0, 0, 3}, up, 0);
    EXPECT_FLOAT_EQ(open, 1.f) << "the middle of the floor";
    const float atWall = f.at({4.9f, 0, 3}, up, 0), nearWall = f.at({4.6f, 0, 3}, up, 0);
    EXPECT_LT(atWall, 0.7f) << "the floor where it meets the wall";
    EXPECT_GT(nearWall, atWall);
    EXPECT_LT(nearWall, 1.f);
    EXPECT_LT(f.at({-1.5f, 0, -1.5f}, up, 0), 0.9f) << "the floor under the shelf board";
    // The wall's foot is dark, its top is not; the seam with the next piece of the same wall
    // and the wall's back (facing into the wall piece it touches) stay open.
    EXPECT_LT(f.at({4.9f, 0, 3}, west, 2), 0.7f);
    EXPECT_FLOAT_EQ(f.at({4.9f, 2.4f, 3}, west, 2), 1.f);
    EXPECT_FLOAT_EQ(f.at({4.9f, 1.5f, 0}, west, 1), 1.f) << "a seam between two pieces of one wall";
    for (float y : {0.f, 1.f})
        EXPECT_GE(f.at({4.9f, y, 3}, west, 2), OcclusionField::kMinAo);
}

TEST(AmbientOcclusion, ABoxSplitsOnlyWhereItsShadingChanges) {
    // Alone, a box is the primitive's 24 corners and 12 triangles, every corner open.
    {
        const OcclusionField f({{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}});
        std::vector<hb::LitVertex> v;
        std::vector<uint32_t> idx;
        hb::appendOccludedBox(f, 0, Mat4(1), v, idx);
        EXPECT_EQ(v.size(), 24u);
        EXPECT_EQ(idx.size(), 36u);
        for (auto& x : v)
            EXPECT_FLOAT_EQ(x.ao, 1.f);
    }
    // The floor of the room: split along x near the wall only, its top darker at the wall.
    const OcclusionField f(room());
    const Mat4 floor = glm::scale(glm::translate(Mat4(1), Vec3{0, -0.05f, 0}), Vec3{10, 0.1f, 10});
    std::vector<hb::LitVertex> v;
    std::vector<uint32_t> idx;
    hb::appendOccludedBox(f, 0, floor, v, idx);
    EXPECT_GT(v.size(), 24u);
    EXPECT_LT(v.size(), 800u) << "a floor with one wall and a board stays a few strips";
    float darkest = 1, lightest = 0;
    for (auto& x : v) {
        ASSERT_GE(x.uv.x, 0.f);
        ASSERT_LE(x.uv.x, 1.f);
        if (x.normal.y > 0.5f) {
            darkest = std::min(darkest, x.ao);
            lightest = std::max(lightest, x.ao);
        }
    }
    EXPECT_LT(darkest, 0.7f);
    EXPECT_FLOAT_EQ(lightest, 1.f);
    // Every triangle runs clockwise seen from outside: cross(b - a, c - a) along the normal.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const auto &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        ASSERT_GT(glm::dot(glm::cross(b.pos - a.pos, c.pos - a.pos), a.normal), 0.f) << "triangle " << t / 3;
    }
}

} // namespace
