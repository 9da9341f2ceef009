/*
 * Writes and reads RGBA8 pixel buffers as PNG files through libpng's simplified API, where one
 * png_image struct carries the size, the format and the error text.
 */
#include "engine/render/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace hb {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why) {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    // The size test guards the write below, which reads height rows of width × 4 bytes from the
    // buffer.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return fail("the pixel buffer does not match the image size");
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        if (why) *why = std::string("cannot write '") + path + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* why) {
    png_image img;
    // libpng expects a zeroed struct with its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (why) *why = std::string("cannot read '") + path + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    // The format must be set first, since the size macro depends on it: 2 × 2 pixels in RGBA take
    // 16 bytes. A corrupt file leaves RGBA overwritten but WIDTH and HEIGHT untouched.
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        if (why) *why = std::string("corrupt PNG '") + path + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    width = int(img.width);
    height = int(img.height);
    return true;
}

} // namespace hb
