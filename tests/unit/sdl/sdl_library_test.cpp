/*
 * Checks that the SDL library is opened at run time, on first use, and not by a headless boot.
 * Whether it is open is state shared by the whole process, so the headless test skips itself once
 * something has opened SDL, and the last test leaves it open. The failure cases load into a table
 * of their own and do not touch the shared one.
 */
#include "engine/sdl/sdl_library.h"

#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_system.h"
#include "engine/render/window.h"
#include "support/fixture.h"

#include <dlfcn.h>

using namespace hb;

namespace {

// Adds nothing to the engine fixture; it gives the test a suite name of its own.
struct SdlLibraryBoot : hbtest::EngineTest {};

// Whether the process has the SDL library mapped, whoever opened it.
bool sdlMapped() {
    // RTLD_NOLOAD returns a handle only if the library is already mapped, so asking does not load
    // it. A handle that is returned still adds a reference, hence the dlclose.
    void* h = dlopen(kSdlLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

} // namespace

// A headless boot makes every module a headless run has and feeds the input a mouse event (whose
// window size lookup asks SDL whether video is up), yet SDL must stay unopened.
TEST_F(SdlLibraryBoot, HeadlessBootNeverOpensTheSdlLibrary) {
    if (sdlLibraryIfLoaded() || sdlMapped())
        GTEST_SKIP() << "an earlier test in this process opened SDL; ctest runs this one on its own";
    Application::setHeadless(true);
    std::string error;
    EXPECT_EQ(Window::open({}, &error), nullptr);
    InputSystem& input = engine.module<InputSystem>();
    engine.module<AudioSystem>().start(true);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // With a fallback width of 1920, x = 960 lands at 960 / 1920 = 0.5.
    click.button.x = 960;
    click.button.y = 540;
    input.feedSdlEvent(click);
    frames(1);
    ASSERT_EQ(input.pointerSamples().size(), 1u);
    EXPECT_FLOAT_EQ(input.pointerSamples()[0].position.x, 0.5f) << "the fallback window size placed it";
    frames(2);
    EXPECT_EQ(sdlLibraryIfLoaded(), nullptr);
    EXPECT_FALSE(sdlMapped()) << kSdlLibraryName << " is mapped: something links or opened it";
    // The flag is static and would otherwise carry over into later tests of the process.
    Application::setHeadless(false);
}

TEST(SdlLibrary, AMissingLibraryOrFunctionNamesItAndLeavesTheTableEmpty) {
    struct Case {
        const char* library;
        const char* named; // what the error must name
    };
    // The first library cannot be opened at all. The second opens but has no SDL functions, so the
    // error names the function as well as the library.
    for (const Case& c : {Case{"libhb-no-such-library.so.0", "libhb-no-such-library.so.0"},
                          Case{"libm.so.6", "SDL_InitSubSystem"}}) {
        SdlApi table;
        std::string error;
        EXPECT_FALSE(loadSdlApi(c.library, table, error)) << c.library;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find(c.library), std::string::npos) << error;
        EXPECT_EQ(table.InitSubSystem, nullptr);
    }
}

TEST(SdlLibrary, OpensOnFirstUseWithEveryFunctionResolved) {
    const SdlApi* sdl = sdlLibrary();
    ASSERT_NE(sdl, nullptr) << "the SDL2 runtime is installed wherever its headers are";
    EXPECT_EQ(sdlLibraryIfLoaded(), sdl);
    EXPECT_EQ(sdlLibrary(), sdl) << "one table for the whole run";
    EXPECT_TRUE(sdlMapped());
// Expanding the same list that declares the functions means that a new entry is checked here
// without a change to the test.
#define HB_SDL_CHECK(name) EXPECT_NE(sdl->name, nullptr) << "SDL_" #name;
    HB_SDL_FUNCTIONS(HB_SDL_CHECK)
#undef HB_SDL_CHECK
    EXPECT_EQ(sdl->WasInit(SDL_INIT_VIDEO), 0u) << "opening the library starts no subsystem";
}
