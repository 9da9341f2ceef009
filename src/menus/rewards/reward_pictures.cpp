/*
 * Draws a coin and a gem pixel by pixel into square images and registers them as sprites. Each
 * drawing starts from a clear image, measures every pixel centre against the shape, and writes
 * only the pixels the shape covers, with soft edges through alpha.
 */
#include "menus/rewards/reward_pictures.h"

#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rewards {

namespace {

constexpr int kSize = 96;

struct Rgb {
    float r, g, b;
};

// x and y must lie inside the image. Channels are clamped before scaling because a value outside
// 0..1 would wrap in uint8_t; 0.5 becomes 128.
void put(hb::CpuImage& img, int x, int y, Rgb c, float alpha) {
    uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
    p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
    p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
    p[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

hb::CpuImage blank() {
    hb::CpuImage img;
    img.width = img.height = kSize;
    img.rgba.assign(size_t(kSize) * kSize * 4, 0);
    return img;
}

// A coin seen face on: dark rim, gold face, a lighter ring stamped in it.
hb::CpuImage coin() {
    hb::CpuImage img = blank();
    const float c = kSize * 0.5f, r = c - 1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Fades the edge over the last pixel: with r = 47, a distance of 46.5 gives alpha 0.5,
            // and 47 or more is skipped.
            const float cover = std::clamp(r - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            Rgb col{0.85f, 0.6f, 0.12f};                                      // rim
            if (d < r * 0.84f) col = {0.96f, 0.77f, 0.26f};                   // face
            // Later tests overwrite earlier colours, so the ring must come after the face. It
            // spans distances of about 22.6 to 29.1.
            if (std::abs(d - r * 0.55f) < r * 0.07f) col = {1, 0.95f, 0.69f}; // stamped ring
            put(img, x, y, col, cover);
        }
    return img;
}

// A cut gem: a diamond outline, lighter facets above the girdle.
hb::CpuImage gem() {
    hb::CpuImage img = blank();
    const float c = kSize * 0.5f, r = c - 2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = std::abs(x + 0.5f - c), dy = y + 0.5f - c; // dy > 0: lower half
            // Half the gem's width at this row, with r = 46. Above dy = -16.1 it narrows upwards
            // from about 28.5; below that it is 46 down to the middle, then shrinks to a point,
            // for example 25.5 at dy = 20.5.
            const float reach =
                dy < -r * 0.35f ? r * 0.62f + (dy + r * 0.35f) * 0.6f : r - std::max(dy, 0.0f);
            // The second factor cuts the top off flat at dy = -32.2.
            const float cover = std::clamp(reach - dx, 0.0f, 1.0f) * (dy > -r * 0.7f ? 1.0f : 0.0f);
            if (cover <= 0) continue;
            Rgb col = dy < -r * 0.35f ? Rgb{0.67f, 0.94f, 1} : Rgb{0.25f, 0.78f, 0.85f};
            if (dy >= -r * 0.35f && dx < (r - std::max(dy, 0.0f)) * 0.35f) col = {0.45f, 0.88f, 0.95f};
            put(img, x, y, col, cover);
        }
    return img;
}

} // namespace

void registerRewardPictures() {
    // The sprite library lives as long as the process.
    static bool done = false;
    // Both the calendar's awake() and the main menu call this, so the flag keeps the pictures from
    // being drawn twice.
    if (done) return;
    done = true;
    hb::registerSprite(kCoinsPicture, coin());
    hb::registerSprite(kGemsPicture, gem());
}

} // namespace rewards
