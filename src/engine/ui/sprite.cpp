/*
 * Keeps one process-wide library of named pictures and makes the built-in ones the first time they
 * are asked for. findSprite() looks among the stored pictures first, then tries makeBuiltin() and
 * stores what it gets, so a registered picture takes precedence over a built-in of the same name.
 * The shapes are written as distance functions that edge() turns into soft alpha. Borders are
 * stored apart from the pictures, so asking for one generates nothing.
 */
#include "engine/ui/sprite.h"

#include "engine/log/log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace hb {

namespace {

// Pictures sit behind unique_ptr so their addresses hold while the map grows. std::less<> allows
// lookups by string_view without building a string.
struct Library {
    std::map<std::string, std::unique_ptr<CpuImage>, std::less<>> sprites;
    std::map<std::string, int, std::less<>> borders;
    std::set<std::string, std::less<>> warned;
    uint64_t nextVersion = 1;
};
Library& library() {
    static Library l;
    return l;
}

// White picture whose alpha is COVERAGE(x, y) for pixel centres in 0..1 (y down).
template <class F>
CpuImage makeCoverage(int w, int h, F&& coverage) {
    CpuImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(coverage((x + 0.5f) / float(w), (y + 0.5f) / float(h)), 0.f, 1.f);
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255));
        }
    return img;
}

// Signed distance (in 64ths of the picture) turned into a one-pixel soft edge.
float edge(float distancePx) {
    // Negative is inside: -0.5 gives full cover, 0 gives half and 0.5 gives none.
    return std::clamp(0.5f - distancePx, 0.f, 1.f);
}

// Rounded rectangle filling the picture with corner radius R (picture pixels).
CpuImage makeRounded(int n, float r) {
    return makeCoverage(n, n, [n, r](float u, float v) {
        // fabs folds the four corners into one, and what is measured is the distance to an inner
        // box shrunk by r. For n 64 and r 16 that box reaches 16 from the centre; for r 32 it is a
        // point, so the picture is a full circle.
        const float qx = std::max(std::fabs(u - 0.5f) * float(n) - (float(n) / 2 - r), 0.f);
        const float qy = std::max(std::fabs(v - 0.5f) * float(n) - (float(n) / 2 - r), 0.f);
        return edge(std::hypot(qx, qy) - r);
    });
}

// Five-pointed star, point up, inner radius 0.45 of the outer: inside-or-out by the polygon's
// edges, softened by the distance to the nearest one.
CpuImage makeStar(int n) {
    constexpr float kPi = 3.14159265f;
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, as y runs down, and steps 36 degrees, with outer points at even i
        // and inner ones at odd i.
        const float a = -kPi / 2 + float(i) * kPi / 5;
        const float rad = (i % 2 ? 0.45f : 1.f) * 0.49f * float(n);
        // The centre sits at 0.54 because the star reaches further up than down: it spans roughly
        // 0.05 to 0.94 of the height.
        pts[i] = {0.5f * float(n) + rad * std::cos(a), 0.54f * float(n) + rad * std::sin(a)};
    }
    return makeCoverage(n, n, [&pts, n](float u, float v) {
        const Vec2 p{u * float(n), v * float(n)};
        bool inside = false;
        float nearest = 1e9f;
        for (int i = 0, j = 9; i < 10; j = i++) {
            const Vec2 a = pts[i], b = pts[j];
            // Even-odd test: each edge crossed to the right of the point flips inside. A
            // horizontal edge fails the first comparison, so there is no division by zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
            const Vec2 ab = b - a;
            // Clamped to the segment, so beyond its ends the distance is to the corner.
            const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
            nearest = std::min(nearest, glm::length(p - (a + ab * t)));
        }
        return edge(inside ? -nearest : nearest);
    });
}

// These equal the corner radii passed to makeRounded() and have to change with them, or the slices
// would cut through the curves.
int builtinBorder(std::string_view name) {
    return name == "rounded" ? 16 : name == "pill" ? 32 : 0;
}

std::unique_ptr<CpuImage> makeBuiltin(std::string_view name) {
    constexpr int n = 64;
    if (name == "circle")
        return std::make_unique<CpuImage>(makeCoverage(
            n, n, [](float u, float v) { return edge((std::hypot(u - 0.5f, v - 0.5f) - 0.5f) * n); }));
    if (name == "ring")
        return std::make_unique<CpuImage>(makeCoverage(n, n, [](float u, float v) {
            const float d = std::hypot(u - 0.5f, v - 0.5f) * n;
            // A band 3 pixels to each side of radius 28, so 25 to 31, which fits inside the half
            // width of 32.
            return edge(std::fabs(d - 28.f) - 3.f);
        }));
    if (name == "rounded") return std::make_unique<CpuImage>(makeRounded(n, 16));
    if (name == "pill") return std::make_unique<CpuImage>(makeRounded(n, 32));
    if (name == "star") return std::make_unique<CpuImage>(makeStar(n));
    if (name == "gradient")
        return std::make_unique<CpuImage>(makeCoverage(4, n, [](float, float v) { return 1 - v; }));
    if (name.size() == 7 || name.size() == 9) {
        if (name[0] != '#') return nullptr;
        // Opaque unless the name has a fourth pair: "#ff8000" gives 255, 128, 0, 255.
        unsigned c[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < (name.size() - 1) / 2; ++i) {
            auto [p, ec] = std::from_chars(name.data() + 1 + 2 * i, name.data() + 3 + 2 * i, c[i], 16);
            // Both digits must be consumed, so a pair such as "1g", where parsing stops early,
            // makes the name unknown.
            if (ec != std::errc() || p != name.data() + 3 + 2 * i) return nullptr;
        }
        auto img = std::make_unique<CpuImage>();
        img->width = img->height = 4;
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 4; ++k)
                img->rgba.push_back(uint8_t(c[k]));
        return img;
    }
    return nullptr;
}

} // namespace

const CpuImage* Sprite::image() const {
    return findSprite(name);
}

void registerSprite(const std::string& name, CpuImage image, int border) {
    Library& l = library();
    l.borders[name] = std::max(border, 0);
    // Replacing a picture keeps its address, so a fresh version is what sets the new pixels apart.
    image.version = l.nextVersion++;
    auto it = l.sprites.find(name);
    // Replace in place so pointers held by images stay valid.
    if (it != l.sprites.end())
        *it->second = std::move(image);
    else
        l.sprites.emplace(name, std::make_unique<CpuImage>(std::move(image)));
}

const CpuImage* findSprite(std::string_view name) {
    if (name.empty() || name == "white") return nullptr;
    Library& l = library();
    if (auto it = l.sprites.find(name); it != l.sprites.end()) return it->second.get();
    if (auto made = makeBuiltin(name)) {
        made->version = l.nextVersion++;
        return l.sprites.emplace(std::string(name), std::move(made)).first->second.get();
    }
    // emplace() reports whether the name was new, which limits the warning to one per name.
    if (l.warned.emplace(name).second) logWarning("UI: no sprite named '{}'; drawing it solid", name);
    return nullptr;
}

int spriteBorder(std::string_view name) {
    Library& l = library();
    // A registered border wins even when it is 0, so replacing "rounded" also replaces its
    // slicing.
    if (auto it = l.borders.find(name); it != l.borders.end()) return it->second;
    return builtinBorder(name);
}

} // namespace hb
