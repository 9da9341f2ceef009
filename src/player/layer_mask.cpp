/*
 * Parses JSON into a layer mask, collecting bits in a local and assigning out on success, so a
 * failed read leaves the old mask intact and explains itself in cx.error.
 */
#include "player/layer_mask.h"

#include "engine/content/content.h"

bool hb::FieldCodec<player::LayerMask>::read(const Json& j, player::LayerMask& out, FieldContext& cx) {
    if (j.is_number()) {
        uint32_t bits = 0;
        if (!FieldCodec<uint32_t>::read(j, bits, cx)) {
            cx.error = "expected a layer mask (0..4294967295) or a list of layer names";
            return false;
        }
        out.bits = bits;
        return true;
    }
    if (!j.is_array()) {
        cx.error = "expected a layer mask (0..4294967295) or a list of layer names";
        return false;
    }
    uint32_t bits = 0;
    for (const Json& name : j) {
        const int layer = name.is_string() ? hb::layerFromName(name.get<std::string>()) : -1;
        if (layer < 0) {
            cx.error = "unknown layer " + name.dump() + " in a layer mask";
            return false;
        }
        // Layer 4 contributes 1 << 4 = 16. Repeated names are harmless, and an empty list gives 0.
        bits |= 1u << layer;
    }
    out.bits = bits;
    return true;
}
