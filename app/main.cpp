// housebound: the game's entry point — command line, window or headless, the frame loop.
#include "autoplay.h"
#include "frame_loop.h"
#include "options.h"
#include "schema.h"

#include "ads/server_integration_manager.h"
#include "analytics/sdk/analytics_sdk.h"
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/storage/kv_store.h"

#include <cstdio>
#include <filesystem>

namespace {

// Store tools for QA and tests: no game runs. Unlike the game, they never fall back to a store
// in memory: a store that cannot be used is one line and exit 1, and the file is left alone.
int runStoreTools(const hb::Options& opts) {
    std::string error;
    auto store = hb::KeyValueStore::open(hb::Application::storePath(), &error);
    if (!store) {
        std::fprintf(stderr, "housebound: %s\n", error.c_str());
        return 1;
    }
    // Nobody waits on a frame here: give another copy of the game time to finish its write.
    store->setBusyWait(hb::KeyValueStore::kPatientBusyWaitMs);
    for (auto& [k, v] : opts.storeSets)
        if (store->setString(k, v) != hb::StoreStatus::Ok) return 1;
    if (opts.storeDump) std::printf("%s\n", store->dumpJson().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto opts = hb::parseOptions(argc, argv, error);
    if (!opts) {
        std::fprintf(stderr, "housebound: %s\n", error.c_str());
        return 2;
    }
    if (opts->help) {
        std::fputs(hb::usageText(), stdout);
        return 0;
    }
    if (opts->printSchema) return hb::printSchema();
    if (!opts->logFile.empty() && !hb::setLogFile(opts->logFile)) {
        std::fprintf(stderr, "housebound: cannot open log file '%s'\n", opts->logFile.c_str());
        return 2;
    }
    if (!opts->dataDir.empty()) hb::Application::setDataDir(opts->dataDir);
    if (!opts->contentDir.empty()) hb::setContentRoot(opts->contentDir);
    if (!opts->adConfigUrl.empty()) setAdConfigUrlOverride(opts->adConfigUrl);
    if (!opts->analyticsUrl.empty()) analyticssdk::setCollectorUrlOverride(opts->analyticsUrl);

    if (opts->storeDump || !opts->storeSets.empty()) return runStoreTools(*opts);
    if (opts->autoplay == "all") {
        // Each run gets a fresh process, so no level inherits another's state.
        std::error_code ec;
        std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (ec || exe.empty()) exe = argv[0];
        return hb::runAutoplayAll(exe, opts->seed, opts->dataDir);
    }
    return hb::runGame(*opts);
}
