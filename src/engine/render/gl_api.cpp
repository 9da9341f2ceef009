#include "engine/render/gl_api.h"

#include "engine/sdl/sdl_library.h"

#include <cctype>

namespace hb {

GlApi gl;

bool loadGlApi(const SdlApi& sdl, GlApi& table, std::string& missing) {
    GlApi loaded;
#define HB_GL_LOAD(name)                                                                                     \
    if (void* address = sdl.GL_GetProcAddress("gl" #name))                                                   \
        loaded.name = reinterpret_cast<decltype(loaded.name)>(address);                                      \
    else {                                                                                                   \
        missing = "gl" #name;                                                                                \
        return false;                                                                                        \
    }
    HB_GL_FUNCTIONS(HB_GL_LOAD)
#undef HB_GL_LOAD
    table = loaded;
    return true;
}

int parseGlVersion(const char* text) {
    if (!text) return 0;
    // Desktop drivers start with the number ("4.5 (Core Profile) Mesa ..."); ES ones put
    // "OpenGL ES " first. The number is the first digit on.
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const char* p = text;
    while (*p && !digit(*p))
        ++p;
    if (!*p) return 0;
    int major = 0;
    while (digit(*p))
        major = major * 10 + (*p++ - '0');
    if (p[0] != '.' || !digit(p[1])) return 0;
    return major * 10 + (p[1] - '0'); // one digit of minor, as in every GL version so far
}

int glVersion(const GlApi& table) {
    if (!table.GetString) return 0;
    return parseGlVersion(reinterpret_cast<const char*>(table.GetString(GL_VERSION)));
}

} // namespace hb
