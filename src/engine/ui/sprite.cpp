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

struct Library {
    std::map<std::string, std::unique_ptr<CpuImage>, std::less<>> sprites;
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
    return std::clamp(0.5f - distancePx, 0.f, 1.f);
}

std::unique_ptr<CpuImage> makeBuiltin(std::string_view name) {
    constexpr int n = 64;
    if (name == "circle")
        return std::make_unique<CpuImage>(makeCoverage(
            n, n, [](float u, float v) { return edge((std::hypot(u - 0.5f, v - 0.5f) - 0.5f) * n); }));
    if (name == "ring")
        return std::make_unique<CpuImage>(makeCoverage(n, n, [](float u, float v) {
            const float d = std::hypot(u - 0.5f, v - 0.5f) * n;
            return edge(std::fabs(d - 28.f) - 3.f);
        }));
    if (name == "rounded")
        return std::make_unique<CpuImage>(makeCoverage(n, n, [](float u, float v) {
            const float r = 16;
            const float qx = std::max(std::fabs(u - 0.5f) * n - (n / 2 - r), 0.f);
            const float qy = std::max(std::fabs(v - 0.5f) * n - (n / 2 - r), 0.f);
            return edge(std::hypot(qx, qy) - r);
        }));
    if (name == "gradient")
        return std::make_unique<CpuImage>(makeCoverage(4, n, [](float, float v) { return 1 - v; }));
    if (name.size() == 7 || name.size() == 9) {
        if (name[0] != '#') return nullptr;
        unsigned c[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < (name.size() - 1) / 2; ++i) {
            auto [p, ec] = std::from_chars(name.data() + 1 + 2 * i, name.data() + 3 + 2 * i, c[i], 16);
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

void registerSprite(const std::string& name, CpuImage image) {
    Library& l = library();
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
    if (l.warned.emplace(name).second) logWarning("UI: no sprite named '{}'; drawing it solid", name);
    return nullptr;
}

} // namespace hb
