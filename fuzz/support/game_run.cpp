/*
 * Makes one scratch folder and content root per process, then lends an engine to each run and
 * decides at the end whether it can be lent again. setUpProcess has to come first, since
 * mirrorContent and the run's destructor build their paths from the scratch folder's name. An
 * engine moves from g_spare into the run's constructor, and the destructor moves it back only when
 * untouched() agrees. Data assets are cleared at both ends of a run, whichever way the engine
 * goes.
 */
#include "support/game_run.h"

#include "ads/sdk/ad_screen.h"
#include "ads/sdk/network_a_sdk.h"
#include "ads/sdk/network_b_sdk.h"
#include "analytics/sdk/analytics_sdk.h"
#include "audio/sound_manager.h"

#include "engine/anim/animation_system.h"
#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/data_asset.h"
#include "engine/ui/ui_system.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hbfuzz {
namespace {

// Empty until setUpProcess has made the folder, which is also how a second call knows to do
// nothing.
std::string g_scratch;
// The engine the last input left untouched, waiting for the next one.
std::unique_ptr<hb::Engine> g_spare;

// Runs at exit, where an escaping exception would end the process through std::terminate, so a
// failed removal goes into the error code and is ignored.
void removeScratch() {
    std::error_code ec;
    if (!g_scratch.empty()) fs::remove_all(g_scratch, ec);
}

std::unique_ptr<hb::Engine> freshEngine() {
    auto engine = std::make_unique<hb::Engine>();
    // These three must stay out of the list in onlyBaseModules; a listed one made here would make
    // every engine look used, and no spare would ever be kept.
    engine->module<hb::InputSystem>();
    engine->module<hb::UiSystem>();
    engine->module<hb::AudioSystem>().start(true);
    return engine;
}

// Any module beyond the three every run has was made by the input.
bool onlyBaseModules(const hb::Engine& e) {
    // A module type that an input can bring in has to be named here, or an engine carrying it
    // could pass as untouched and reach the next input.
    return !e.findModule<hb::PhysicsWorld>() && !e.findModule<hb::NavSystem>() &&
           !e.findModule<hb::AnimationSystem>() && !e.findModule<hb::Renderer>() &&
           !e.findModule<hb::ScenarioRunner>() && !e.findModule<analyticssdk::Sdk>() &&
           !e.findModule<networka::Sdk>() && !e.findModule<networkb::Sdk>() &&
           !e.findModule<adsim::AdScreen>();
}

// std::exit still runs the exit handlers, so a scratch folder that is already registered is
// removed on this path too.
[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "fuzz set-up: %s\n", why.c_str());
    std::exit(2);
}

} // namespace

void setUpProcess() {
    if (!g_scratch.empty()) return;
    hb::setLogToStderr(false);
    hb::Application::setHeadless(true);
    const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string tmpl = (base / "hb-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so afterwards tmpl holds the real path.
    if (!::mkdtemp(tmpl.data())) die("cannot make a scratch folder under " + base.string());
    g_scratch = tmpl;
    // Exit handlers run in reverse order of registration: the spare engine, registered next, goes
    // first while the folder still exists.
    std::atexit(removeScratch);
    // The spare engine goes before the statics it uses do.
    std::atexit([] { g_spare.reset(); });
    fs::create_directories(g_scratch + "/data");
    // A folder where the store file would be: the game cannot open it as a store and plays on
    // one in memory, which each input gets new.
    fs::create_directories(g_scratch + "/data/store.db");
    hb::Application::setDataDir(g_scratch + "/data");
    hb::setContentRoot(HB_CONTENT_DIR);
    std::string err;
    if (!hb::loadBuildSettings(&err, true)) die(err);
}

const std::string& scratchDir() {
    return g_scratch;
}

// Call it once per process: create_symlink throws when a link already exists. Link targets are
// built from HB_CONTENT_DIR as written, so a relative path there would resolve against the mirror
// instead.
std::string mirrorContent(const std::vector<std::string>& extraScenes) {
    const fs::path real = HB_CONTENT_DIR;
    const fs::path mirror = fs::path(g_scratch) / "content";
    fs::create_directories(mirror / "scenes");
    for (const auto& entry : fs::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        // These two are made for real in the mirror; through links, a written scene or the longer
        // list would land in the game's own content.
        if (name != "scenes" && name != "build.json") fs::create_symlink(entry.path(), mirror / name);
    }
    for (const auto& entry : fs::directory_iterator(real / "scenes"))
        fs::create_symlink(entry.path(), mirror / "scenes" / entry.path().filename());
    std::ifstream in(real / "build.json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad text gives a discarded value, which is not an object and so ends in
    // die. A missing "scenes" becomes null and fails the array test.
    nlohmann::json build = nlohmann::json::parse(text.str(), nullptr, false);
    if (!build.is_object() || !build["scenes"].is_array()) die("content/build.json has no scene list");
    for (const auto& s : extraScenes)
        build["scenes"].push_back(s);
    // The temporary stream closes at the end of this statement, so the list is fully on disk
    // before loadBuildSettings runs.
    std::ofstream(mirror / "build.json") << build.dump(2);
    hb::setContentRoot(mirror.string());
    std::string err;
    if (!hb::loadBuildSettings(&err, true)) die(err);
    return mirror.string();
}

GameRun::GameRun() {
    hb::clearDataAssets();
    SoundManager::ResetForNewRun();
    hb::Random::seed(0);
    // Moving out of g_spare leaves it null, so an engine has one owner at a time.
    engine_ = g_spare ? std::move(g_spare) : freshEngine();
}

GameRun::~GameRun() {
    if (untouched()) {
        g_spare = std::move(engine_);
    } else {
        // The engine goes before the analytics folder, so whatever it writes there while closing
        // is deleted as well.
        engine_.reset();
        std::error_code ec;
        fs::remove_all(fs::path(g_scratch) / "data" / "analytics", ec);
    }
    hb::closePrefs();
    hb::clearDataAssets();
}

// One sign of use is enough to give the engine up: a scene that was refused but left a single root
// object behind already fails the test.
bool GameRun::untouched() {
    hb::Engine& e = *engine_;
    return !played_ && !e.quitRequested() && e.activeScene().roots().empty() &&
           e.persistentScene().roots().empty() && e.scheduler().pendingCalls() == 0 &&
           e.scheduler().liveRoutines() == 0 && onlyBaseModules(e);
}

void GameRun::frames(int n) {
    // Set before the loop, so a call that ends up ticking nothing still counts as played.
    played_ = true;
    for (int i = 0; i < n && !engine_->quitRequested(); ++i)
        engine_->tick(1.0f / 60);
}

} // namespace hbfuzz
