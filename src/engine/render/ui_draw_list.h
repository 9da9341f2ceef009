// render/ui_draw_list: the hand-over between the UI module and the renderer.
// Each frame, after the 3D scene, the renderer asks the UI for a list of screen quads and draws
// them in order. The UI side owns the pixels (glyph atlases, sprites) as CpuImages; the renderer
// uploads each one to a texture keyed by its address and re-uploads when `version` changes.
// Depends on: scene/math (Vec2, Vec4, Color). No GL here, so UI code and tests build without it.
#pragma once

#include "engine/scene/math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hb {

// Straight (not premultiplied) RGBA8 pixels, rows top to bottom.
struct CpuImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes
    uint64_t version = 0;      // bump whenever the pixels change, so the renderer re-uploads
};

struct UiQuad {
    Vec2 min, max;                   // pixels, origin top-left of the drawable
    Vec2 uvMin{0, 0}, uvMax{1, 1};   // uv (0,0) is the image's top-left pixel
    Color color;                     // multiplies the texture
    const CpuImage* image = nullptr; // null: plain colour; the pointer stays valid for the frame
    // Fill: 0 none, 1 horizontal (left to right), 2 vertical (bottom to top),
    // 3 radial 360 from the top clockwise. fillAmount 0..1.
    int fillMethod = 0;
    float fillAmount = 1;
    Vec4 clip{0, 0, 0, 0}; // scissor rect min.x,min.y,max.x,max.y in pixels; all zero = none
};

struct UiDrawList {
    std::vector<UiQuad> quads; // in draw order, back to front
};

// Set by the UI module; the renderer calls it once per frame with the drawable size.
using UiDrawSource = std::function<void(int width, int height, UiDrawList& out)>;
void setUiDrawSource(UiDrawSource s);
UiDrawSource& uiDrawSource();

} // namespace hb
