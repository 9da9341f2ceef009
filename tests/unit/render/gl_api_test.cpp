// The renderer's GL table: the version parse the window's 3.3 check rests on, and a driver that
// lacks one function (the table stays as it was and the name comes back for the error line).
#include "engine/render/gl_api.h"
#include "engine/sdl/sdl_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(GlVersion, ParsesWhatDriversReport) {
    struct Case {
        const char* text;
        int version;
    };
    const Case cases[] = {
        {"3.3 (Core Profile) Mesa 22.3.6", 33},
        {"4.5 (Core Profile) Mesa 22.3.6", 45},
        {"4.6.0 NVIDIA 535.104.05", 46},
        {"3.2.0", 32},
        {"2.1 Mesa 10.1", 21},
        {"OpenGL ES 3.2 Mesa 22.3.6", 32},
        {"10.0", 100},
        {"", 0},
        {nullptr, 0},
        {"Mesa", 0},
        {"3", 0},
        {"3.", 0},
        {"3.x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hb::parseGlVersion(c.text), c.version) << (c.text ? c.text : "(null)");
}

// Answers every name but one with a distinct address; what a driver returns is opaque here.
const char* g_lacking = nullptr;
char g_anything;
void* fakeProcAddress(const char* name) {
    return g_lacking && std::strcmp(name, g_lacking) == 0 ? nullptr : &g_anything;
}

TEST(GlApiLoad, FillsEveryFunctionOrNoneAndNamesTheFirstMissing) {
    hb::SdlApi sdl;
    sdl.GL_GetProcAddress = fakeProcAddress;
    hb::GlApi table;
    std::string missing;

    g_lacking = "glBlitFramebuffer";
    EXPECT_FALSE(hb::loadGlApi(sdl, table, missing));
    EXPECT_EQ(missing, "glBlitFramebuffer");
    EXPECT_EQ(table.ActiveTexture, nullptr) << "a failed load leaves the table untouched";
    EXPECT_EQ(table.Viewport, nullptr);

    g_lacking = nullptr;
    missing.clear();
    ASSERT_TRUE(hb::loadGlApi(sdl, table, missing));
    EXPECT_TRUE(missing.empty());
#define HB_GL_CHECK(name) EXPECT_NE(reinterpret_cast<void*>(table.name), nullptr) << "gl" #name;
    HB_GL_FUNCTIONS(HB_GL_CHECK)
#undef HB_GL_CHECK
}

} // namespace
