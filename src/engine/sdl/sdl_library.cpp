/*
 * Opens SDL at run time and publishes a table of its functions through one atomic pointer.
 * sdlLibrary reads that pointer first and enters openOnce only while it is null, whereas
 * sdlLibraryIfLoaded just reads it.
 */
#include "engine/sdl/sdl_library.h"

#include "engine/log/log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace hb {

bool loadSdlApi(const char* library, SdlApi& table, std::string& error) {
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error = fmt::format("{} did not open: {}", library, why ? why : "the loader gives no reason");
        return false;
    }
    // Filled in a local copy, so the caller's table changes only when every function was found.
    SdlApi t;
    const char* missing = nullptr;
// Once a name is missing the remaining lookups are skipped, so the error names the first one.
#define HB_SDL_RESOLVE(name)                                                                                 \
    if (!missing) {                                                                                          \
        t.name = reinterpret_cast<decltype(t.name)>(dlsym(lib, "SDL_" #name));                               \
        if (!t.name) missing = "SDL_" #name;                                                                 \
    }
    HB_SDL_FUNCTIONS(HB_SDL_RESOLVE)
#undef HB_SDL_RESOLVE
    if (missing) {
        error = fmt::format("{} has no function {}", library, missing);
        dlclose(lib);
        return false;
    }
    table = t;
    return true;
}

namespace {
// Set once the table is complete; readers after that need no lock.
std::atomic<const SdlApi*> g_loaded{nullptr};

const SdlApi* openOnce() {
    static SdlApi table;
    static std::once_flag once;
    // The flag is spent even when loading fails, so there is no second try and no second error
    // line.
    std::call_once(once, [] {
        std::string error;
        if (loadSdlApi(kSdlLibraryName, table, error)) {
            // The release store pairs with the acquire loads: a thread that sees the pointer also
            // sees the filled table.
            g_loaded.store(&table, std::memory_order_release);
            return;
        }
        logError("SDL: {}; no window, sound device or game controllers this run", error);
    });
    return g_loaded.load(std::memory_order_acquire);
}
} // namespace

const SdlApi* sdlLibrary() {
    if (const SdlApi* t = g_loaded.load(std::memory_order_acquire)) return t;
    return openOnce();
}

const SdlApi* sdlLibraryIfLoaded() {
    return g_loaded.load(std::memory_order_acquire);
}

} // namespace hb
