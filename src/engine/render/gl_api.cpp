#include "engine/render/gl_api.h"

#include "engine/sdl/sdl_library.h"

#include <cctype>

namespace hb {

GlApi gl;

bool loadGlApi(const SdlApi& sdl, GlApi& table, std::string& missing) {
    GlApi loaded;
    // Each entry takes the address SDL finds for its name; the first name with none ends the load.
    bool complete = true;
#define HB_GL_LOAD(name)                                                                                     \
    if (complete) {                                                                                          \
        void* address = sdl.GL_GetProcAddress("gl" #name);                                                   \
        if (address)                                                                                         \
            loaded.name = reinterpret_cast<decltype(loaded.name)>(address);                                  \
        else {                                                                                               \
            missing = "gl" #name;                                                                            \
            complete = false;                                                                                \
        }                                                                                                    \
    }
    HB_GL_FUNCTIONS(HB_GL_LOAD)
#undef HB_GL_LOAD
    if (complete) table = loaded;
    return complete;
}

int parseGlVersion(const char* text) {
    if (!text) return 0;
    // Desktop drivers start with the number ("4.5 (Core Profile) Mesa ..."); ES ones put
    // "OpenGL ES " first. The number is the first digit on.
    const char* p = text;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    int major = 0, minor = 0;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        major = major * 10 + (*p++ - '0');
    if (*p != '.' || !std::isdigit(static_cast<unsigned char>(p[1]))) return 0;
    ++p;
    minor = *p - '0'; // one digit, as in every GL version so far
    return major * 10 + minor;
}

int glVersion(const GlApi& table) {
    if (!table.GetString) return 0;
    return parseGlVersion(reinterpret_cast<const char*>(table.GetString(GL_VERSION)));
}

} // namespace hb
