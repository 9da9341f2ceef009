// fuzz_scene: any bytes as a scene file, loaded into a fresh headless game and played for two
// frames. The scene can use every registered type and the game's own templates and records.
// Property: no crash, no sanitizer report (a refused scene is fine: the loader said why).
#include "support/game_run.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace {
std::string g_sceneFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hbfuzz::setUpProcess();
    g_sceneFile = hbfuzz::mirrorContent({"Fuzz"}) + "/scenes/Fuzz.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(g_sceneFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    hbfuzz::GameRun run;
    if (run.engine().loadSceneImmediate("Fuzz")) run.frames(2);
    return 0;
}
