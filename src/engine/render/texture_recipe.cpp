/*
 * Builds RGBA images on the CPU from small JSON recipes. TextureLibrary reads a content file into
 * recipes through parseTextureRecipe, which rejects or clamps the numbers that the pixel code
 * divides by, shifts by or loops over. An image is generated only when get() first asks for its
 * name, and is then kept until add() replaces the recipe. All randomness comes from a hash of
 * coordinates and seed, so the same recipe gives the same pixels each time. generateTexture() does
 * not check ranges itself, so a recipe built in code must already keep them.
 */
#include "engine/render/texture_recipe.h"

#include "engine/content/content.h"
#include "engine/log/log.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hb {

namespace {

// The type names a recipe may use. Each needs its branch in generateTexture(), except "solid",
// which is simply the first colour left untouched.
const char* const kTypes[] = {"solid", "checker",  "stripes", "noise",  "wood",
                              "tiles", "gradient", "patches", "planks", "carpet"};

// The casts to unsigned make negative coordinates and overflow wrap in a defined way. The final
// shift folds high bits into the low ones, which are those rand01() uses. Changing a constant
// changes every texture that uses noise.
uint32_t hash3(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Uses 24 bits because a float holds integers of that size exactly. Both 0 and 1 can occur.
float rand01(int x, int y, int seed) {
    return float(hash3(x, y, seed) & 0xffffff) / float(0xffffff);
}

// Value noise on a lattice of PERIOD cells that wraps, so textures tile.
float valueNoise(float u, float v, int period, int seed) {
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int ix, int iy) {
        // The double modulo also wraps negative indices: with a period of 4, index 4 becomes 0 and
        // -1 becomes 3. The right edge thus reads the same lattice values as the left.
        ix = ((ix % period) + period) % period;
        iy = ((iy % period) + period) % period;
        return rand01(ix, iy, seed);
    };
    // Smoothstep weights have zero slope at the lattice points, so no creases show along cell
    // borders.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Each octave doubles the lattice and halves the weight. The period stays a whole number, so the
// sum still tiles, and dividing by the total weight (0.875 for three octaves) keeps the result in
// 0..1.
float fractal(float u, float v, int period, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, period << o, seed + o * 31) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return norm > 0 ? sum / norm : 0;
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Clamped because callers pass factors above 1; alpha is left as it was.
Color scaled(const Color& c, float k) {
    return {std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f), std::clamp(c.b * k, 0.f, 1.f), c.a};
}

// Floorboards: COUNT rows of planks along u, CELLS planks per row with the end joints staggered
// row by row, a dark seam round each plank, a tone of its own per plank and a wavy grain along it.
Color planksPixel(const TextureRecipe& r, float u, float v, int y) {
    const Color light = r.colors.size() > 0 ? r.colors[0] : Color{0.72f, 0.54f, 0.35f, 1};
    const Color dark = r.colors.size() > 1 ? r.colors[1] : Color{0.54f, 0.37f, 0.22f, 1};
    const Color seam = r.colors.size() > 2 ? r.colors[2] : scaled(dark, 0.45f);
    const float fy = v * float(r.count);
    const int row = int(std::floor(fy));
    const float inRow = fy - float(row);
    // Each row's joints start at their own place along the row.
    const float shift = rand01(row, 7, r.seed);
    // The shift can carry fx past the last plank. With 4 cells and a shift of 0.3, u = 0.95 gives
    // 4.1, which is plank 4.
    float fx = u * float(r.cells) + shift;
    const int plank = int(std::floor(fx));
    const float along = fx - float(plank);
    // Seam widths in texture units, the same on both axes whatever the plank's proportions.
    const float seamV = r.grout, seamU = r.grout * float(r.cells) / float(r.count);
    // Only the start of a row or plank is tested, since the far side is bordered by the next one's
    // seam. With grout 0.05, 2 cells and 8 rows, both seams are 0.00625 of the texture wide.
    if (inRow < seamV || along < seamU) return seam;
    // Wraps plank 4 of 4 back to 0, so a board cut by the texture's edge keeps the same tone and
    // grain on both sides.
    const int id = row * 64 + ((plank % r.cells) + r.cells) % r.cells;
    const float tone = 1 + (rand01(id, 3, r.seed) - 0.5f) * 2 * r.variation;
    const float bend = (fractal(u, v, 4, 3, r.seed + id) - 0.5f) * (0.5f + 2 * r.wobble);
    const float grain = 0.5f + 0.5f * std::sin((inRow * float(r.rings) + bend) * 2 * glm::pi<float>());
    // Fine streaks along the board: one value per pixel row and plank.
    const float streak = (rand01(y, id, r.seed + 5) - 0.5f) * 0.12f;
    // The blend factor runs from about 0.09 to 0.66, so boards lean towards the light colour.
    Color c = mix(light, dark, std::clamp(grain * grain * 0.45f + streak + 0.15f, 0.f, 1.f));
    // A soft bevel: the board darkens just before its seams.
    const float edge = std::min({inRow - seamV, 1 - inRow, (along - seamU) * float(r.count) / float(r.cells),
                                 (1 - along) * float(r.count) / float(r.cells)});
    // The edge distance is in row heights on both axes: the factor is 0.82 at the seam and reaches
    // 1 at 0.08.
    const float bevel = 1 - 0.18f * std::clamp(1 - edge / 0.08f, 0.f, 1.f);
    return scaled(c, tone * bevel);
}

// Carpet: soft cloudy pile of two colours with a fine fibre speckle.
Color carpetPixel(const TextureRecipe& r, float u, float v, int x, int y) {
    const Color c0 = r.colors.size() > 0 ? r.colors[0] : Color{0.5f, 0.3f, 0.3f, 1};
    const Color c1 = r.colors.size() > 1 ? r.colors[1] : scaled(c0, 0.8f);
    const float cloud = fractal(u, v, std::max(1, int(r.scale)), r.octaves, r.seed);
    const float fibre = rand01(x, y, r.seed + 9) - 0.5f;
    return scaled(mix(c0, c1, cloud), 1 + fibre * 2 * r.variation);
}

// A missing key counts as success and leaves OUT at its default; only a value that cannot be read
// fails.
template <class T>
bool readKey(const Json& j, const char* key, T& out, std::string* why) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    FieldContext cx;
    if (FieldCodec<T>::read(*it, out, cx)) return true;
    if (why) *why = std::string("'") + key + "': " + cx.error;
    return false;
}

} // namespace

std::optional<TextureRecipe> parseTextureRecipe(const Json& j, std::string* why) {
    auto fail = [&](std::string w) -> std::optional<TextureRecipe> {
        if (why) *why = std::move(w);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("a recipe is an object with a \"type\"");
    TextureRecipe r;
    if (!readKey(j, "type", r.type, why)) return std::nullopt;
    if (std::find(std::begin(kTypes), std::end(kTypes), r.type) == std::end(kTypes))
        return fail("unknown texture type '" + r.type + "'");
    // The chain stops at the first key that fails, so WHY names that one.
    if (!readKey(j, "size", r.size, why) || !readKey(j, "colors", r.colors, why) ||
        !readKey(j, "seed", r.seed, why) || !readKey(j, "cells", r.cells, why) ||
        !readKey(j, "count", r.count, why) || !readKey(j, "rings", r.rings, why) ||
        !readKey(j, "octaves", r.octaves, why) || !readKey(j, "scale", r.scale, why) ||
        !readKey(j, "wobble", r.wobble, why) || !readKey(j, "grout", r.grout, why) ||
        !readKey(j, "variation", r.variation, why) || !readKey(j, "coverage", r.coverage, why) ||
        !readKey(j, "direction", r.direction, why))
        return std::nullopt;
    if (r.size < 4 || r.size > 1024) return fail("'size' must be 4..1024");
    // Zero must not get through: planksPixel() divides by count and takes a remainder by cells.
    if (r.cells < 1 || r.cells > 256 || r.count < 1 || r.count > 256 || r.rings < 1 || r.rings > 256)
        return fail("'cells', 'count' and 'rings' must be 1..256");
    if (r.octaves < 1 || r.octaves > 8) return fail("'octaves' must be 1..8");
    if (r.scale < 1 || r.scale > 256) return fail("'scale' must be 1..256");
    if (!r.direction.empty() && r.direction != "horizontal" && r.direction != "vertical" &&
        r.direction != "diagonal")
        return fail("'direction' must be horizontal, vertical or diagonal");
    // These shape values are pulled into range instead of failing the recipe.
    r.wobble = std::clamp(r.wobble, 0.f, 1.f);
    r.grout = std::clamp(r.grout, 0.f, 0.5f);
    r.variation = std::clamp(r.variation, 0.f, 1.f);
    r.coverage = std::clamp(r.coverage, 0.f, 1.f);
    return r;
}

CpuImage generateTexture(const TextureRecipe& r) {
    CpuImage img;
    img.width = img.height = r.size;
    img.version = 1;
    img.rgba.resize(size_t(r.size) * size_t(r.size) * 4);
    auto colour = [&](size_t i, Color fallback) { return i < r.colors.size() ? r.colors[i] : fallback; };
    const Color c0 = colour(0, {1, 1, 1, 1}), c1 = colour(1, {0.2f, 0.2f, 0.2f, 1});
    const int period = std::max(1, int(r.scale));
    const float tau = 2 * glm::pi<float>();

    for (int y = 0; y < r.size; ++y)
        for (int x = 0; x < r.size; ++x) {
            // Samples at pixel centres, so u and v never reach 1 and cell indices stay below the
            // cell count.
            const float u = (float(x) + 0.5f) / float(r.size), v = (float(y) + 0.5f) / float(r.size);
            Color c = c0;
            if (r.type == "checker") {
                const int cx = int(u * float(r.cells)), cy = int(v * float(r.cells));
                c = ((cx + cy) & 1) ? c1 : c0;
            } else if (r.type == "stripes") {
                float t = r.direction == "vertical"   ? u
                          : r.direction == "diagonal" ? std::fmod(u + v, 1.f)
                                                      : v;
                t += (valueNoise(u, v, 4, r.seed) - 0.5f) * r.wobble * 0.5f;
                const int band = int(std::floor(t * float(r.count)));
                const size_t n = r.colors.empty() ? 2 : r.colors.size();
                // Wobble can make the band negative, hence the double modulo: band -1 with 3
                // colours picks colour 2. Without colours the two fallbacks alternate.
                c = colour(size_t(((band % int(n)) + int(n)) % int(n)), band & 1 ? c1 : c0);
            } else if (r.type == "noise") {
                c = mix(c0, c1, fractal(u, v, period, r.octaves, r.seed));
            } else if (r.type == "wood") {
                // Rings across v, bent by noise so the grain is not ruler-straight.
                const float t = v + (fractal(u, v, 4, 3, r.seed) - 0.5f) * (0.2f + r.wobble);
                const float ring = 0.5f + 0.5f * std::sin(t * float(r.rings) * tau);
                c = mix(c0, c1, ring * ring);
            } else if (r.type == "tiles") {
                const float fx = u * float(r.cells), fy = v * float(r.cells);
                const float gx = fx - std::floor(fx), gy = fy - std::floor(fy);
                // Grout is taken from all four sides of a cell, so the joint between two tiles is
                // twice r.grout of a cell wide.
                const bool grout = gx < r.grout || gy < r.grout || gx > 1 - r.grout || gy > 1 - r.grout;
                const float k = 1 + (rand01(int(fx), int(fy), r.seed) - 0.5f) * 2 * r.variation;
                c = grout ? c1 : scaled(c0, k);
            } else if (r.type == "gradient") {
                const size_t n = r.colors.size();
                const float t = r.direction == "horizontal" ? u : v;
                if (n >= 2) {
                    const float f = t * float(n - 1);
                    // With 3 colours and t = 0.75, f is 1.5, so the pixel is halfway between
                    // colours 1 and 2. The cap keeps i + 1 a valid index.
                    const size_t i = std::min(n - 2, size_t(f));
                    c = mix(r.colors[i], r.colors[i + 1], f - float(i));
                } else {
                    c = mix(c0, c1, t);
                }
            } else if (r.type == "patches") {
                // Coverage moves the noise threshold from 0.66 at 0 to 0.34 at 1. Later colours
                // paint over earlier ones.
                for (size_t i = 1; i < r.colors.size(); ++i)
                    if (fractal(u, v, period, 3, r.seed + int(i) * 101) > 0.5f + (0.5f - r.coverage) * 0.32f)
                        c = r.colors[i];
            } else if (r.type == "planks") {
                c = planksPixel(r, u, v, y);
            } else if (r.type == "carpet") {
                c = carpetPixel(r, u, v, x, y);
            }
            uint8_t* p = &img.rgba[(size_t(y) * size_t(r.size) + size_t(x)) * 4];
            p[0] = uint8_t(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
            p[1] = uint8_t(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
            p[2] = uint8_t(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
            p[3] = uint8_t(std::lround(std::clamp(c.a, 0.f, 1.f) * 255));
        }
    return img;
}

bool TextureLibrary::load(const std::string& contentFile) {
    // Set before reading, so that after a failure get() does not try the file again on every call.
    loaded_ = true;
    std::string err;
    auto text = readContentFile(contentFile, &err);
    if (!text) {
        logError("Textures: {}", err);
        return false;
    }
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        logError("Textures: '{}' is not a JSON object of recipes", contentFile);
        return false;
    }
    for (auto& [name, value] : j.items()) {
        if (!name.empty() && name[0] == '_') continue; // "_comment" and the like
        std::string why;
        // A bad recipe is logged and skipped; the others still load and the result is still true.
        if (auto r = parseTextureRecipe(value, &why))
            add(name, std::move(*r));
        else
            logError("Textures: recipe '{}' skipped: {}", name, why);
    }
    return true;
}

void TextureLibrary::add(const std::string& name, TextureRecipe r) {
    recipes_[name] = std::move(r);
    // Frees the old image, so a pointer that get() returned for this name must not be used
    // afterwards.
    images_.erase(name);
}

const CpuImage* TextureLibrary::get(std::string_view name) {
    if (!loaded_) load();
    if (auto it = images_.find(name); it != images_.end()) return it->second.get();
    auto r = recipes_.find(name);
    if (r == recipes_.end()) {
        // Warns once per name, as callers may ask for the same missing texture repeatedly.
        if (!warned_[std::string(name)]) {
            warned_[std::string(name)] = true;
            logWarning("Textures: no recipe named '{}'", name);
        }
        return nullptr;
    }
    auto img = std::make_unique<CpuImage>(generateTexture(r->second));
    // Taken before the move, which leaves img empty. The library keeps ownership.
    const CpuImage* raw = img.get();
    images_[std::string(name)] = std::move(img);
    return raw;
}

// Lists recipes, generated or not, and does not trigger the lazy load that get() does.
std::vector<std::string> TextureLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : recipes_)
        out.push_back(k);
    return out;
}

} // namespace hb
