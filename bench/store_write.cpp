// One durable save of a ~1 KB JSON record into the player store: the cost a settings change or
// checkpoint pays. The store lives in a fresh folder under $HB_BENCH_DIR (default: the system
// temp folder), so point it at the disk the game will save to.
#include "engine/json/json.h"
#include "engine/storage/kv_store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>

namespace {

// The record starts with a fixed-width save counter; the loop rewrites it in place.
constexpr size_t kSeqOffset = 8;
constexpr size_t kSeqDigits = 9;

std::string saveRecord() {
    std::string text =
        R"({"seq":"000000000","level":12,"stars":[3,2,3,1,0,3,3,2],"character":"ninja","settings":{"music":0.8,)"
        R"("sfx":1.0,"sensitivity":4,"vibration":true},"unlocks":[)";
    for (int i = 0; text.size() < 1000; ++i)
        text += fmt::format("{}\"skin_{:03}\"", i ? "," : "", i);
    return text + "]}";
}

void storeSetString1KiB(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("HB_BENCH_DIR");
    std::string templ = ((root ? fs::path(root) : fs::temp_directory_path()) / "hb_bench_XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        state.SkipWithError("cannot create a temp folder");
        return;
    }
    std::string error;
    auto store = hb::KeyValueStore::open((fs::path(templ) / "prefs.db").string(), &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string record = saveRecord();
    if (!hb::parseJson(record).ok()) {
        state.SkipWithError("the sample record is not JSON");
        return;
    }
    uint64_t seq = 0;
    for (auto _ : state) {
        // Each save must differ: SQLite skips rewriting a row that did not change, and then
        // there is no commit to make durable.
        fmt::format_to_n(record.data() + kSeqOffset, kSeqDigits, "{:09}", ++seq % 1000000000);
        if (store->setString("save", record) != hb::StoreStatus::Ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
    state.counters["record_bytes"] = double(record.size());
    store.reset();
    fs::remove_all(templ);
}

} // namespace

BENCHMARK(storeSetString1KiB)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

BENCHMARK_MAIN();
