// sdl/sdl_library: the SDL library, opened on first use.
//
// The game links no SDL at all. A headless run (tests, level walkthroughs, autoplay) never shows a
// window, plays a sound or reads a controller, and SDL brings some 45 more shared libraries
// (sound servers, X11, Wayland, codecs) that the loader would map and relocate at every start.
// So the window, the real audio device and the game controllers ask for SDL here instead:
//
//   const SdlApi* sdl = sdlLibrary();           // opens libSDL2-2.0.so.0 on the first call
//   if (!sdl) return fail("no SDL");            // missing library or function: already logged
//   if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(sdl->GetError());
//
// What it loads: kSdlLibraryName with dlopen (RTLD_NOW | RTLD_LOCAL), then every function in
// HB_SDL_FUNCTIONS below into one table; the table is complete or there is none.
// When: the first sdlLibrary() call, from whichever thread makes it (thread-safe; later calls
// return the same table without locking). Nothing loads it at start-up or in a headless run.
// Missing: when the library does not open or lacks a function, one error line names the library
// and the function (or the loader's reason), the library is closed again, and this and every
// later sdlLibrary() call returns null. The caller reports its own failure as it would for an
// SDL that cannot start (no window; the null audio device; no controllers).
// The library stays open to the end of the process (SDL keeps threads and handlers installed).
//
// Types and constants still come from the SDL2 development headers; this module only decides
// where the functions come from. To call a new SDL function, add it to HB_SDL_FUNCTIONS.
// Depends on the log module and the system's dynamic loader.
#pragma once

#include <SDL.h>
#include <string>

namespace hb {

inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Every SDL function the game calls, without the SDL_ prefix.
#define HB_SDL_FUNCTIONS(X)                                                                                  \
    X(InitSubSystem)                                                                                         \
    X(QuitSubSystem)                                                                                         \
    X(WasInit)                                                                                               \
    X(GetError)                                                                                              \
    X(PollEvent)                                                                                             \
    X(CreateWindow)                                                                                          \
    X(DestroyWindow)                                                                                         \
    X(GetWindowFromID)                                                                                       \
    X(GetWindowID)                                                                                           \
    X(GetWindowSize)                                                                                         \
    X(GetWindowDisplayIndex)                                                                                 \
    X(GetCurrentDisplayMode)                                                                                 \
    X(SetWindowFullscreen)                                                                                   \
    X(GL_SetAttribute)                                                                                       \
    X(GL_GetProcAddress)                                                                                     \
    X(GL_CreateContext)                                                                                      \
    X(GL_DeleteContext)                                                                                      \
    X(GL_MakeCurrent)                                                                                        \
    X(GL_GetDrawableSize)                                                                                    \
    X(GL_SetSwapInterval)                                                                                    \
    X(GL_SwapWindow)                                                                                         \
    X(OpenAudioDevice)                                                                                       \
    X(PauseAudioDevice)                                                                                      \
    X(CloseAudioDevice)                                                                                      \
    X(GetCurrentAudioDriver)                                                                                 \
    X(IsGameController)                                                                                      \
    X(GameControllerOpen)                                                                                    \
    X(GameControllerClose)                                                                                   \
    X(GameControllerName)                                                                                    \
    X(GameControllerGetJoystick)                                                                             \
    X(JoystickInstanceID)

// The functions, typed as the headers declare them: sdl->CreateWindow(...) is SDL_CreateWindow.
struct SdlApi {
#define HB_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
    HB_SDL_FUNCTIONS(HB_SDL_MEMBER)
#undef HB_SDL_MEMBER
};

// The table, opening the library on the first call; null when it is missing (logged once).
const SdlApi* sdlLibrary();

// The table when an earlier sdlLibrary() call loaded it, else null. Never opens anything: for
// code that only needs SDL if someone else already started it (is a window open? close the
// controllers that were opened).
const SdlApi* sdlLibraryIfLoaded();

// The loading step on its own, for tests: opens LIBRARY and fills TABLE. On a miss returns false
// with ERROR naming the library and the missing function (or the loader's reason), closes the
// library again and leaves TABLE untouched. Logs nothing; sdlLibrary() logs its own miss.
bool loadSdlApi(const char* library, SdlApi& table, std::string& error);

} // namespace hb
