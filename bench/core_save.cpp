// Game state costs: one save of "GameData" through PersistentDataManager (a durable store
// write plus the read-back for the log line), the same save while another program holds the
// store's write lock (what a frame pays when the save cannot go in), and booting the boot scene
// to its first frame.
// HB_BENCH_DIR picks the disk the store lives on (default: the system temp folder).
#include "core/game_data.h"
#include "core/persistent_data_manager.h"

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::string freshDataDir() {
    const char* base = std::getenv("HB_BENCH_DIR");
    std::string tmpl =
        (base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "hb-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void prepare(const std::string& dir) {
    hb::setLogToStderr(false);
    hb::Application::setDataDir(dir);
    hb::Application::setHeadless(true);
    hb::setContentRoot(HB_CONTENT_DIR);
    std::string err;
    if (!hb::loadBuildSettings(&err, true)) std::abort();
    hb::clearDataAssets();
}

// Loads the boot scene in ENGINE and ticks its first frame, so the manager has loaded.
PersistentDataManager* bootedManager(hb::Engine& engine) {
    engine.loadSceneImmediate("Boot");
    engine.tick(1.0f / 60);
    PersistentDataManager* pdm = PersistentDataManager::instance.get();
    if (!pdm) std::abort();
    return pdm;
}

void BM_SaveGameData(benchmark::State& state) {
    const std::string dir = freshDataDir();
    prepare(dir);
    {
        hb::Engine engine;
        PersistentDataManager* pdm = bootedManager(engine);
        for (auto _ : state) {
            ++pdm->GData->Coins; // an unchanged row is not rewritten by SQLite
            pdm->SaveGameData();
        }
    }
    hb::closePrefs();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMicrosecond);

void BM_SaveGameDataWhileBusy(benchmark::State& state) {
    const std::string dir = freshDataDir();
    prepare(dir);
    {
        hb::Engine engine;
        PersistentDataManager* pdm = bootedManager(engine);
        pdm->SaveGameData(); // the store file and its entry table exist before the lock is taken
        sqlite3* other = nullptr;
        if (sqlite3_open(hb::Application::storePath().c_str(), &other) != SQLITE_OK ||
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        for (auto _ : state) {
            ++pdm->GData->Coins;
            pdm->SaveGameData();
        }
        if (!pdm->hasUnsavedGameData()) state.SkipWithError("the save went in despite the lock");
        sqlite3_close(other);
    }
    hb::closePrefs();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveGameDataWhileBusy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BootToFirstFrame(benchmark::State& state) {
    const std::string dir = freshDataDir();
    for (auto _ : state) {
        prepare(dir);
        hb::Engine engine;
        engine.loadSceneImmediate("Boot");
        engine.tick(1.0f / 60);
        benchmark::DoNotOptimize(PersistentDataManager::instance.get());
        state.PauseTiming();
        hb::closePrefs();
        std::filesystem::remove(dir + "/store.db");
        state.ResumeTiming();
    }
    hb::closePrefs();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToFirstFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
