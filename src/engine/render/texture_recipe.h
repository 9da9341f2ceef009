// render/texture_recipe: procedural textures, generated on the CPU from small recipes.
//
// content/textures/textures.json maps a texture name to its recipe:
//   { "floor_checker": {"type": "checker", "size": 64, "colors": ["#d8d0c0", "#8a8070"], "cells": 8},
//     "cat_tabby":     {"type": "stripes", "colors": ["#c8894a", "#6b4424"], "count": 7,
//                       "wobble": 0.3, "seed": 3} }
// Common keys: "type" (required), "size" (pixels per side, 4..1024, default 64), "colors"
// (list of "#rrggbb" or [r, g, b(, a)], defaults per type), "seed" (integer, default 0).
// Types and their own keys (see docs/render.md for pictures in words):
//   solid     colors[0]
//   checker   colors[0], colors[1]; "cells" squares per side (default 8)
//   stripes   colors cycle band by band; "count" bands (default 8); "direction" "horizontal"
//             (default) | "vertical" | "diagonal"; "wobble" 0..1 bends the bands with noise
//   noise     colors[0] → colors[1] by fractal value noise; "scale" lattice cells (default 8);
//             "octaves" (default 4)
//   wood      colors[0] (light) / colors[1] (dark) rings; "rings" (default 10); "wobble"
//   tiles     colors[0] tile, colors[1] grout; "cells" (default 4); "grout" width 0..0.5 of a
//             cell (default 0.06); "variation" 0..1 brightness change per tile (default 0.1)
//   gradient  colors spread evenly; "direction" "vertical" (default, colors[0] at the top) |
//             "horizontal" (colors[0] at the left)
//   patches   colors[0] base, the rest patch colours (calico fur); "scale" (default 4);
//             "coverage" 0..1 share of each patch colour (default 0.25)
//   planks    floorboards along u: colors[0] / colors[1] light and dark grain, colors[2] seam
//             (default: the dark colour, darker); "count" rows (default 8); "cells" boards per
//             row, joints staggered row by row (default 8); "grout" seam width 0..0.5 of a row
//             (0.06); "variation" tone per board (0.1); "rings" grain lines across a board (10);
//             "wobble" bends the grain
//   carpet    colors[0] → colors[1] soft cloudy pile ("scale" 8, "octaves" 4) with a fine fibre
//             speckle of "variation" brightness (0.1)
// Every texture tiles seamlessly (noise wraps at the texture's edge).
// Depends on json, log, content and render/ui_draw_list (CpuImage).
#pragma once

#include "engine/render/ui_draw_list.h"
#include "engine/scene/field_codec.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

struct TextureRecipe {
    std::string type = "solid";
    int size = 64;
    std::vector<Color> colors;
    int seed = 0;
    int cells = 8;   // checker, tiles, planks (boards per row)
    int count = 8;   // stripes, planks (rows)
    int rings = 10;  // wood, planks (grain lines)
    int octaves = 4; // noise
    float scale = 8; // noise, patches
    float wobble = 0;
    float grout = 0.06f;
    float variation = 0.1f;
    float coverage = 0.25f;
    std::string direction;
};

// Reads one recipe; nullopt with WHY for an unknown type, a bad size or malformed values.
std::optional<TextureRecipe> parseTextureRecipe(const Json& j, std::string* why);
// The pixels of a recipe (always size × size RGBA8; version 1).
CpuImage generateTexture(const TextureRecipe& r);

// Named recipes of content/textures/textures.json, generated on first use and kept.
class TextureLibrary {
public:
    // Loads the recipe file (content-relative). Bad entries are logged and skipped; false
    // (and an error line) when the file is missing or not JSON.
    bool load(const std::string& contentFile = "textures/textures.json");
    // Adds or replaces a recipe (tests, tools).
    void add(const std::string& name, TextureRecipe r);
    // The texture NAME, or nullptr (and one warning per name) when there is no such recipe.
    const CpuImage* get(std::string_view name);
    bool has(std::string_view name) const { return recipes_.count(std::string(name)) > 0; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, TextureRecipe, std::less<>> recipes_;
    std::map<std::string, std::unique_ptr<CpuImage>, std::less<>> images_;
    std::map<std::string, bool, std::less<>> warned_;
    bool loaded_ = false;
};

} // namespace hb
