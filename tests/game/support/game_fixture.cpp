/*
 * Gives each game test its own world: a temporary data folder, headless mode, the real content and
 * a new engine, set up in that order. The remaining helpers step that engine in fixed 1/60 s
 * frames or search the captured log.
 */
#include "support/game_fixture.h"

#include "audio/sound_manager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace hbtest {

void GameTest::SetUp() {
    hb::setLogToStderr(false);
    // mkdtemp writes the unique name over the six X characters in place, so the string must be
    // writable and afterwards holds the real path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "hb-game-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dataDir = tmpl;
    hb::Application::setDataDir(dataDir);
    hb::Application::setHeadless(true);
    hb::setContentRoot(HB_CONTENT_DIR);
    std::string err;
    ASSERT_TRUE(hb::loadBuildSettings(&err, true)) << err;
    hb::clearDataAssets();
    SoundManager::ResetForNewRun();
    engine = std::make_unique<hb::Engine>();
}

void GameTest::TearDown() {
    // The engine is destroyed while the prefs, data folder and data assets still exist.
    engine.reset();
    hb::closePrefs();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    hb::clearDataAssets();
    hb::setLogToStderr(true);
}

void GameTest::boot() {
    ASSERT_TRUE(engine->loadSceneImmediate("Boot"));
}

void GameTest::frames(int n) {
    for (int i = 0; i < n; ++i)
        engine->tick(1.0f / 60);
}

void GameTest::runSeconds(double seconds) {
    // Rounds to the nearest whole frame: 0.5 s runs 30 frames, 0.01 s runs one.
    frames(int(std::lround(seconds * 60)));
}

int GameTest::countLog(hb::LogLevel level, std::string_view text) const {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

std::shared_ptr<const hb::AnimatorController> parametersOnlyController(const std::string& name,
                                                                       const std::string& parameters) {
    const hb::Json doc =
        hb::Json::parse(R"({"parameters": )" + parameters + R"(, "states": [{"name": "Idle"}]})");
    std::string err;
    return hb::parseAnimatorController(doc, name, err);
}

} // namespace hbtest
