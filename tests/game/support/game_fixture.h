// Game test helpers: a fresh engine on the real content, a fresh data folder per test, frame
// stepping at the headless 1/60 s, and stand-ins for screens that are not written yet.
#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/storage/kv_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hbtest {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the boot scene as the app does (its objects wake at once; starts run in frame 1).
    void boot();
    void frames(int n);
    // Runs whole frames until SECONDS of game time have passed at 1/60 s a frame.
    void runSeconds(double seconds);
    std::string sceneName() { return engine->activeScene().name(); }
    hb::KeyValueStore& store() { return hb::prefs(); }
    // Lines logged at LEVEL that contain TEXT.
    int countLog(hb::LogLevel level, std::string_view text) const;

    hb::LogCapture log;
    std::string dataDir;
    std::unique_ptr<hb::Engine> engine;
};

// An animator controller with the given parameters (a JSON list of {"name", "type"}) and one
// state to stay in, so what a behaviour writes stays readable: triggers stay set until read.
std::shared_ptr<const hb::AnimatorController> parametersOnlyController(const std::string& name,
                                                                       const std::string& parameters);

} // namespace hbtest
