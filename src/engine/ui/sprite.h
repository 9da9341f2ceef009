// ui/sprite: pictures for images, named in content and generated in code.
//
// A sprite is a name. Built in (generated at first use, white so colour tints them):
//   ""                 no picture: the image is a solid quad of its colour
//   "white"            the same, by name
//   "circle"           filled disc with a soft edge (64x64)
//   "ring"             circle outline (64x64)
//   "rounded"          rounded rectangle (64x64, radius 16; border 16)
//   "pill"             rounded rectangle with half-height ends (64x64, radius 32; border 32)
//   "star"             five-pointed star (64x64)
//   "gradient"         white at the top fading to clear at the bottom (4x64)
//   "#rrggbb[aa]"      a solid picture of that colour (multiplied by the image colour)
// A sprite with a border (picture pixels, the same on all four sides) is nine-sliced: its
// corners keep their size on screen (border x canvas scale, shrunk only when the rect is smaller
// than two corners), its edges stretch along one axis and its middle along both, so rounded bars,
// pills, buttons and cards stay round at any size. A border of 0 stretches the whole picture.
// Games and the renderer add their own with registerSprite(). An unknown name draws as solid
// and logs once. Main thread only; pictures stay at a fixed address once made.
// Depends on the scene core (field codecs) and render/ui_draw_list.h (CpuImage).
#pragma once

#include "engine/render/ui_draw_list.h"
#include "engine/scene/field_codec.h"

#include <string>
#include <string_view>

namespace hb {

struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    // The picture, or nullptr for a solid quad.
    const CpuImage* image() const;
    bool operator==(const Sprite&) const = default;
};

// Adds or replaces NAME. Quads already drawn from the old picture are not touched.
// BORDER: picture pixels kept at their size on each side (0: stretch the whole picture).
void registerSprite(const std::string& name, CpuImage image, int border = 0);
// The picture called NAME; nullptr for "", "white" and unknown names.
const CpuImage* findSprite(std::string_view name);
// The nine-slice border of NAME in picture pixels; 0 for unsliced and unknown sprites.
int spriteBorder(std::string_view name);

template <>
struct FieldCodec<Sprite> {
    static bool read(const Json& j, Sprite& out, FieldContext& cx) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        if (!j.is_string()) {
            cx.error = "expected a sprite name";
            return false;
        }
        out.name = j.get<std::string>();
        return true;
    }
    static Json write(const Sprite& s) { return s.name; }
};

} // namespace hb
