// The boot flow on the real binary: first and second start, a damaged save, the loading roads.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

// Parsing with exceptions turned off gives a discarded value for bad text instead of throwing. A
// helper that returns a value cannot use ASSERT, so a failed run is recorded and the caller still
// gets a result.
Json storeDump(const TempDir& d) {
    auto r = runGame({"--store-dump", "--data-dir", d.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Json::parse(r.out, nullptr, false);
}

// Records are JSON inside JSON: the dump maps each key to a text, and that text is parsed once
// more here. A missing key or a value that is not text gives null, and text that does not parse
// gives a discarded value; is_object() is false for both.
Json storedRecord(const Json& dump, const char* key) {
    if (!dump.is_object() || !dump.contains(key) || !dump[key].is_string()) return Json();
    return Json::parse(dump[key].get<std::string>(), nullptr, false);
}

// Both runs have the same arguments and the same data folder, so what the first one saved is the
// only thing that can send the second to another menu.
TEST(BootFlow, FirstStartGoesToTheTutorialAndTheSecondToTheMainMenu) {
    TempDir d;
    auto first = runGame({"--headless", "--data-dir", d.path(), "--seconds", "12"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(e2e::lastLoadedScene(first.err), "MainMenuTutorial") << first.err;
    EXPECT_NE(first.err.find("No GameData Found"), std::string::npos);
    EXPECT_NE(first.err.find("No GameAnalyticsData Found"), std::string::npos);

    const Json dump = storeDump(d);
    const std::string raw = dump.value("GameData", "");
    EXPECT_NE(raw.find("\"FirstTime\":false"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\"FirstTimePlayingGamePlay\":false"), std::string::npos) << raw;
    const Json ga = storedRecord(dump, "GameAnalytics");
    ASSERT_TRUE(ga.is_object()) << dump.dump();
    // Seven entries in all and the seven names below each present: together they rule out both a
    // missing and an extra key.
    EXPECT_EQ(ga.size(), 7u);
    for (const char* m : {"FirstLoading", "MainMenu", "LevelSelection", "CharacterSelection",
                          "GarageSelection", "ModeSelection", "Tutorial"})
        EXPECT_TRUE(ga.contains(m) && ga[m].is_boolean()) << m;

    auto second = runGame({"--headless", "--data-dir", d.path(), "--seconds", "12"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(e2e::lastLoadedScene(second.err), "MainMenu") << second.err;
    // Stricter than the last scene: the tutorial menu must not appear anywhere in the second run's
    // log, not even on the way.
    EXPECT_EQ(second.err.find("MainMenuTutorial"), std::string::npos);
}

TEST(BootFlow, ATruncatedSaveStillBootsToAMenuAndIsKept) {
    TempDir d;
    // The store takes any text as a value, so this JSON, cut off after the colon, can be planted
    // as a damaged save.
    ASSERT_EQ(runGame({"--data-dir", d.path(), "--store-set", "GameData={\"Coins\":"}).exitCode, 0);
    auto r = runGame({"--headless", "--data-dir", d.path(), "--seconds", "12"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string scene = e2e::lastLoadedScene(r.err);
    // Either menu will do; the test only asks that the boot does not get stuck on the unreadable
    // save.
    EXPECT_TRUE(scene == "MainMenu" || scene == "MainMenuTutorial") << r.err;
    EXPECT_NE(r.err.find("[warning] Stored \"GameData\""), std::string::npos) << r.err;
    EXPECT_EQ(storeDump(d).value("GameData", ""), "{\"Coins\":") << "the damaged entry is not overwritten";
}

// The regular road through the screens' buttons (tapped through the UI), a restart, and home again.
TEST(BootFlow, TheRegularRoadLeadsFromTheMainMenuToALevelAndHome) {
    TempDir d;
    // Each tap that opens another screen is followed by a wait for that scene and two more frames
    // before the next tap. The last two moves call the UI manager directly instead of tapping.
    const std::string file = d.write("road.scenario", R"(wait-frames 2
tap Canvas/MainPannel/PlayButton
wait-scene ModeSelection 6
wait-frames 2
tap Canvas/CatModeButton
wait-scene LevelSelection 6
wait-frames 2
tap Canvas/CatLevels/Viewport/Content/Level1
wait-frames 3
# the level button's interstitial covers the screen until it is skipped
tap AdOverlay/Close
wait-scene PlayerCustomization 6
wait-frames 2
tap Canvas/SelectButton
tap Canvas/LetsGoButton
wait-scene Gameplay 4
wait-frames 2
call @UIManager RestartBtn
wait-frames 2
expect-scene Gameplay
call @UIManager MainMenuBtn
wait-scene MainMenu 1
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::lastLoadedScene(r.err), "MainMenu");
}

// One way out of the loading screen: the flag that chooses it, the scene it must end in and the
// seconds it takes.
struct Road {
    const char* flag; // GameManager field set before the loading screen starts; "" for none
    const char* target;
    double delay;
};

// Test names then read "Roads/LoadingRoad.../Gameplay  # GetParam() = Gameplay".
[[maybe_unused]] void PrintTo(const Road& r, std::ostream* os) {
    *os << r.target;
}

// The fixture has no state of its own; it only hands each test its Road.
class LoadingRoad : public ::testing::TestWithParam<Road> {};

TEST_P(LoadingRoad, ReachesItsTargetAfterItsDelay) {
    const Road& road = GetParam();
    TempDir d;
    std::string script;
    // An empty flag starts with the terminating zero, so no field is set and the loading screen
    // takes its default road, to Gameplay.
    if (*road.flag) script += std::string("set @GameManager ") + road.flag + " true\n";
    // The loading screen starts one frame after the boot frame; leave a little room either side.
    script += "wait " + std::to_string(road.delay - 0.1) + "\n";
    // With a delay of 4 the script has waited 3.9 s here and must still be on the loading screen.
    // The next step then allows 0.5 s more, so the target has to appear between about 3.9 and 4.4
    // s.
    script += "expect-scene Loading\n";
    script += std::string("wait-scene ") + road.target + " 0.5\n";
    // The flag serves one trip: by the time its target is reached it must be false again.
    if (*road.flag) script += std::string("expect @GameManager ") + road.flag + " false\n";
    script += "quit\n";
    const std::string file = d.write("road.scenario", script);
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Loading", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << script << r.err;
    EXPECT_EQ(e2e::lastLoadedScene(r.err), road.target) << r.err;
}

// The target scene becomes the end of the test's name. GoogleTest wants such names unique and made
// of letters, digits and underscores, so a second road to the same target would need another
// naming rule.
INSTANTIATE_TEST_SUITE_P(Roads, LoadingRoad,
                         ::testing::Values(Road{"ChangeToLevelSelection", "LevelSelection", 4},
                                           Road{"ChangeToModeSelection", "ModeSelection", 4},
                                           Road{"ChangeToPlayerSelection", "PlayerCustomization", 4},
                                           Road{"", "Gameplay", 2}),
                         [](const auto& info) { return std::string(info.param.target); });

} // namespace
