// render/png_image: PNG files of RGBA8 pixels (screenshots, texture previews).
// Depends on libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hb {

// Writes WIDTH × HEIGHT RGBA8 pixels, rows top to bottom. False with WHY when the file cannot
// be written or the sizes do not match.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why = nullptr);
// Reads a PNG as RGBA8, rows top to bottom. False with WHY for a missing or corrupt file.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string* why = nullptr);

} // namespace hb
