// ui/font: glyphs of the UI font (DejaVu Sans, regular and bold) rasterised with FreeType into
// one glyph atlas picture that text quads sample.
//
// The atlas is white RGBA with coverage in alpha (text colour comes from the quad). Glyphs are
// made on first use per (weight, pixel size, character). When the atlas fills up it is cleared
// and doubled (up to 4096x4096) at the start of the next frame (beginFrame); glyphs that did
// not fit in the meantime are skipped for that frame. `version` changes whenever pixels do.
// A missing font file logs one error and text then draws nothing; nothing else fails.
// Depends on FreeType and render/ui_draw_list.h (CpuImage).
#pragma once

#include "engine/render/ui_draw_list.h"
#include "engine/scene/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hb {

struct Glyph {
    Vec2 size{0};    // pixels
    Vec2 bearing{0}; // from the pen on the baseline to the top-left of the bitmap, y up
    float advance = 0;
    Vec2 uvMin{0}, uvMax{0}; // atlas coordinates, v = 0 at the top row
    bool inAtlas = false;    // false: nothing to draw (spaces, or the atlas is full)
};

struct FontMetrics {
    float ascender = 0;  // pixels above the baseline
    float descender = 0; // pixels below the baseline (positive)
    float lineHeight = 0;
};

class GlyphCache {
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Font files (before first use; tests point them elsewhere).
    void setFontPaths(std::string regular, std::string bold);

    // False when the font could not be loaded.
    bool available(bool bold);
    // Null when the font is unavailable. PX is clamped to 1..512.
    const Glyph* glyph(bool bold, int px, char32_t codepoint);
    FontMetrics metrics(bool bold, int px);
    // Width in pixels of one line of UTF-8 TEXT (no wrapping).
    float measure(bool bold, int px, std::string_view text);

    const CpuImage& atlas() const { return atlas_; }
    // Changes whenever the glyphs made so far are dropped (new font paths, the atlas rebuilt
    // larger), and differs between caches: a measurement taken with the same generation reads the
    // same advances and makes no glyph.
    uint64_t generation() const { return generation_; }
    // Applies a pending clear-and-grow.
    void beginFrame();
    size_t glyphCount() const { return glyphs_.size(); }

private:
    struct Face;
    Face* face(bool bold, int px);
    bool place(int w, int h, int& x, int& y);
    void resetAtlas(int size); // a new empty atlas of SIZE x SIZE; its pixels come with the first glyph
    void fillAtlas();          // the atlas's pixels, all white with zero alpha

    std::string paths_[2] = {kRegularPath, kBoldPath};
    struct Library;
    std::unique_ptr<Library> lib_;
    std::unique_ptr<Face> faces_[2];
    bool failed_[2] = {false, false};
    std::unordered_map<uint64_t, Glyph> glyphs_;
    Glyph overflow_; // a glyph that did not fit, valid until the next call
    CpuImage atlas_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool growPending_ = false;
    uint64_t generation_ = 0;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);

} // namespace hb
