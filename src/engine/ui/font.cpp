/*
 * Rasterises glyphs on demand and packs them into one shared picture. A glyph request looks in the
 * cache first; on a miss it gets the FreeType face at the wanted size, reserves a cell on the
 * current shelf and copies the coverage into the alpha bytes. Measuring text takes the same path,
 * so it can add glyphs too. When no cell is free, the request only marks growth as pending, and
 * the clear waits for the start of a frame because it invalidates glyph pointers and atlas
 * coordinates already handed out.
 */
#include "engine/ui/font.h"

#include "engine/log/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>

namespace hb {

struct GlyphCache::Library {
    FT_Library ft = nullptr;
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

struct GlyphCache::Face {
    FT_Face face = nullptr;
    int px = 0;
    // Must run before the library is released, since FT_Done_FreeType also frees its faces. The
    // header declares lib_ ahead of faces_, so members are destroyed in the right order.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {
constexpr int kStartSize = 1024;
constexpr int kMaxSize = 4096;
uint64_t g_lastGeneration = 0; // shared by every cache, so two caches never hand out the same one
// Bit 0 is the weight, the bits below 16 hold the size and the character starts at bit 16. Sizes
// are clamped to 512, so they cannot reach the character: bold 'A' (65) at 16 px gives 4259840 +
// 32 + 1 = 4259873.
uint64_t glyphKey(bool bold, int px, char32_t cp) {
    return (uint64_t(cp) << 16) | (uint64_t(px) << 1) | uint64_t(bold);
}
} // namespace

GlyphCache::GlyphCache() {
    resetAtlas(kStartSize);
}
// Defined here because unique_ptr needs Library and Face to be complete types when it deletes
// them.
GlyphCache::~GlyphCache() = default;

void GlyphCache::setFontPaths(std::string regular, std::string bold) {
    paths_[0] = std::move(regular);
    paths_[1] = std::move(bold);
    faces_[0].reset();
    faces_[1].reset();
    failed_[0] = failed_[1] = false;
    glyphs_.clear();
    resetAtlas(atlas_.width);
}

// Callers with cached glyphs clear them first, as their coordinates point into the old layout.
void GlyphCache::resetAtlas(int size) {
    atlas_.width = atlas_.height = size;
    // The pixels come with the first glyph placed (fillAtlas): an engine that never draws text,
    // or draws none in its first frames, does not pay for clearing 4 MB at start.
    atlas_.rgba.clear();
    ++atlas_.version;
    generation_ = ++g_lastGeneration;
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
}

void GlyphCache::fillAtlas() {
    // White with zero alpha, so filtering at glyph edges never pulls in black. One pixel, then
    // copies of what is filled so far: a byte loop over the 4 MB atlas was a fifth of start-up.
    const size_t bytes = size_t(atlas_.width) * size_t(atlas_.height) * 4;
    std::vector<uint8_t>& px = atlas_.rgba;
    px.resize(bytes);
    if (bytes < 4) return;
    px[0] = px[1] = px[2] = 255;
    px[3] = 0;
    // The filled part doubles each pass (4, 8, 16 bytes...), so 1024x1024 takes 20 copies. Capping
    // n at done keeps source and destination from overlapping, as memcpy requires.
    for (size_t done = 4; done < bytes;) {
        const size_t n = std::min(done, bytes - done);
        std::memcpy(px.data() + done, px.data(), n);
        done += n;
    }
}

GlyphCache::Face* GlyphCache::face(bool bold, int px) {
    const int w = bold ? 1 : 0;
    if (failed_[w]) return nullptr;
    if (!lib_) {
        lib_ = std::make_unique<Library>();
        if (FT_Init_FreeType(&lib_->ft) != 0) {
            lib_->ft = nullptr;
            failed_[0] = failed_[1] = true;
            logError("UI: FreeType could not start; text will not draw");
            return nullptr;
        }
    }
    // Still reached after setFontPaths clears the failure flags: a library that failed to start is
    // not started again.
    if (!lib_->ft) return nullptr;
    if (!faces_[w]) {
        auto f = std::make_unique<Face>();
        if (FT_New_Face(lib_->ft, paths_[w].c_str(), 0, &f->face) != 0) {
            f->face = nullptr;
            failed_[w] = true;
            logError("UI: font '{}' could not be loaded; {} text will not draw", paths_[w],
                     bold ? "bold" : "regular");
            return nullptr;
        }
        faces_[w] = std::move(f);
    }
    Face* f = faces_[w].get();
    // One face serves every size of its weight, so the size is switched whenever a request differs
    // from the last.
    if (f->px != px) {
        if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(px)) != 0) return nullptr;
        f->px = px;
    }
    return f;
}

bool GlyphCache::available(bool bold) {
    return face(bold, 16) != nullptr;
}

bool GlyphCache::place(int w, int h, int& x, int& y) {
    // The 2 is a one-pixel border on both sides. Testing this first leaves the shelf untouched for
    // a glyph that could never fit.
    if (w + 2 > atlas_.width || h + 2 > atlas_.height) return false;
    // With a width of 1024 and shelfX_ at 1000, a 30-pixel glyph needs 1031, so a new shelf opens
    // below the tallest glyph of this one.
    if (shelfX_ + w + 1 > atlas_.width) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > atlas_.height) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Glyph* GlyphCache::glyph(bool bold, int px, char32_t cp) {
    px = std::clamp(px, 1, 512);
    const uint64_t key = glyphKey(bold, px, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Face* f = face(bold, px);
    if (!f) return nullptr;
    FT_UInt index = FT_Get_Char_Index(f->face, FT_ULong(cp));
    if (index == 0 && cp != U'\uFFFD') index = FT_Get_Char_Index(f->face, 0xFFFD);
    Glyph g;
    // A glyph that fails is cached empty with zero advance, so it is not tried again on each
    // request.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return &glyphs_.emplace(key, g).first->second;
    const FT_GlyphSlot s = f->face->glyph;
    const FT_Bitmap& bm = s->bitmap;
    // FreeType gives advances in 1/64 pixel: 640 becomes 10.
    g.advance = float(s->advance.x) / 64.f;
    g.size = {float(bm.width), float(bm.rows)};
    g.bearing = {float(s->bitmap_left), float(s->bitmap_top)};
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int x = 0, y = 0;
        if (!place(int(bm.width), int(bm.rows), x, y)) {
            // Full: the atlas is rebuilt larger at the next frame; this glyph is not kept, so
            // it is made again then.
            growPending_ = true;
            // Size and advance are already set, so measuring stays right although nothing is
            // drawn.
            overflow_ = g;
            return &overflow_;
        }
        if (atlas_.rgba.empty()) fillAtlas();
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c)
                atlas_.rgba[((size_t(y) + r) * size_t(atlas_.width) + size_t(x) + c) * 4 + 3] =
                    bm.buffer[int(r) * bm.pitch + int(c)];
        ++atlas_.version;
        const float W = float(atlas_.width), H = float(atlas_.height);
        g.uvMin = {float(x) / W, float(y) / H};
        g.uvMax = {float(x + int(bm.width)) / W, float(y + int(bm.rows)) / H};
        g.inAtlas = true;
    }
    return &glyphs_.emplace(key, g).first->second;
}

FontMetrics GlyphCache::metrics(bool bold, int px) {
    px = std::clamp(px, 1, 512);
    Face* f = face(bold, px);
    if (!f) return {};
    const FT_Size_Metrics& m = f->face->size->metrics;
    // FreeType's descender is normally negative below the baseline, hence the sign change.
    return {float(m.ascender) / 64.f, -float(m.descender) / 64.f, float(m.height) / 64.f};
}

float GlyphCache::measure(bool bold, int px, std::string_view text) {
    float w = 0;
    for (char32_t cp : decodeUtf8(text))
        if (const Glyph* g = glyph(bold, px, cp)) w += g->advance;
    return w;
}

void GlyphCache::beginFrame() {
    if (!growPending_) return;
    growPending_ = false;
    glyphs_.clear();
    // Sizes go 1024, 2048, 4096; from then on a full atlas is only cleared.
    resetAtlas(std::min(atlas_.width * 2, kMaxSize));
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Checked before any continuation byte is read, so a sequence cut off at the end is never
        // read past.
        bool ok = i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects values written with more bytes than they need: C0 80 decodes to 0, which is
        // below 0x80.
        const bool overlong =
            (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so decoding resumes at the next one; a trailing E2 82
            // yields two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace hb
