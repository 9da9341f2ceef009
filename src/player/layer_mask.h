// player/layer_mask: a layer-mask field for the player's checks and casts (ground, water, walls,
// obstacles). Bit N is layer N. Content may give the mask as a number (16 = "Water") or as a
// list of layer names (["Default", "Ground"]); an unknown name is a content error. Dumps write
// the number. Depends on the scene field codecs and the content layer table.
#pragma once

#include "engine/scene/field_codec.h"

#include <cstdint>

namespace player {

struct LayerMask {
    uint32_t bits = 0; // nothing by default: the scene says what counts
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

} // namespace player

template <>
struct hb::FieldCodec<player::LayerMask> {
    static bool read(const Json& j, player::LayerMask& out, FieldContext& cx);
    static Json write(const player::LayerMask& m) { return m.bits; }
};
