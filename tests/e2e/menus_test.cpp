// The menu screens on the real binary: the road from the main menu to a level by taps only, the
// cat shop's purchase kept over a restart, level locks by progress, and stored settings that are
// out of range.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

// A played-before save record: the shipped record with the first run done and MEMBERS on top.
std::string savedRecord(const Json& members) {
    // Starting from the shipped record means a test names just the fields it cares about, and the
    // rest keep their shipped values.
    std::ifstream in(std::string(HB_SOURCE_DIR) + "/content/data/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    Json d = Json::parse(text.str());
    d["FirstTime"] = false;
    // Assignment replaces a field whole, without merging. A caller that wants one array element
    // changed must pass the full array, as the glasses test does with GlassesUnlock. Since this
    // runs after FirstTime is set, MEMBERS can override that too.
    for (auto& [k, v] : members.items())
        d[k] = v;
    return d.dump();
}

// Writes through the game's own command line, so the tests need no knowledge of how the store is
// laid out on disk. It returns void because ASSERT_EQ requires that.
void storeSet(const TempDir& d, const std::string& key, const std::string& value) {
    auto r = runGame({"--data-dir", d.path(), "--store-set", key + "=" + value});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

Json storedGameData(const TempDir& d) {
    auto r = runGame({"--store-dump", "--data-dir", d.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The record is parsed twice because the store holds GameData as a string of JSON inside the
    // outer JSON object.
    const Json dump = Json::parse(r.out, nullptr, false);
    // A missing record gives null, and a malformed one gives a discarded value; neither is an
    // object, so callers test is_object before indexing.
    if (!dump.is_object() || !dump.contains("GameData")) return Json();
    return Json::parse(dump["GameData"].get<std::string>(), nullptr, false);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

constexpr const char* kGlasses = "Canvas/Categories/GlassesButton";

// The glasses start at item 0, so two taps on NextButton reach item 2, priced 250. Buying it from
// 300 coins leaves 50, the figure checked on screen, in the handler and in the store. Level1 in
// the list is LevelSelected 0.
TEST(Menus, TapsLeadFromPlayThroughModeLevelAndShopIntoTheChosenLevel) {
    TempDir d;
    storeSet(d, "GameData", savedRecord({{"Coins", 300}}));
    const std::string file = d.write("road.scenario", std::string(R"(wait-frames 2
tap Canvas/MainPannel/PlayButton
wait-scene ModeSelection 6
wait-frames 2
tap Canvas/MaidModeButton
wait-scene LevelSelection 6
wait-frames 2
expect Canvas/MaidLevels active true
expect Canvas/CatLevels active false
tap Canvas/MaidLevels/Viewport/Content/Level1
wait-frames 3
# the level button's interstitial covers the screen until it is skipped
tap AdOverlay/Close
wait-scene PlayerCustomization 6
wait-frames 2
tap )") + kGlasses + R"(
tap Canvas/NextButton
tap Canvas/NextButton
expect Canvas/PurchaseButton/Price:Text text "250"
tap Canvas/PurchaseButton
expect @PlayerSelectionHandler Gdata.Coins 50
expect @PlayerSelectionHandler Gdata.GlassesUnlock.2 true
expect Canvas/Coins/Amount:Text text "50"
expect Canvas/SelectButton active true
tap Canvas/SelectButton
tap Canvas/LetsGoButton
wait-scene Gameplay 4
expect @GameManager ModeSelected 1
expect @GameManager LevelSelected 0
expect @GameManager Glasses 2
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Read by a separate run after the game has quit, so this proves the purchase was written out
    // and not just held in memory.
    const Json saved = storedGameData(d);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["Coins"], 50);
    EXPECT_EQ(saved["GlassesUnlock"][2], true);

    // After a restart the glasses are the player's: the shop offers to wear them, not to buy them.
    const std::string again = d.write("again.scenario", std::string("wait-frames 2\ntap ") + kGlasses + R"(
tap Canvas/NextButton
tap Canvas/NextButton
expect Canvas/SelectButton active true
expect Canvas/PurchaseButton active false
expect Canvas/Coins/Amount:Text text "50"
quit
)");
    // The same data directory is used again; it is what carries the purchase over to this start.
    auto second =
        runGame({"--headless", "--data-dir", d.path(), "--scene", "PlayerCustomization", "--script", again});
    EXPECT_EQ(second.exitCode, 0) << second.err;
}

TEST(Menus, TheLevelsCatWearsTheGlassesChosenInTheShop) {
    TempDir d;
    // Only item 2 is added to the shipped unlocks, so the shop shows SelectButton for it and no
    // coins are needed.
    Json owned = Json::parse(savedRecord({}))["GlassesUnlock"];
    owned[2] = true;
    storeSet(d, "GameData", savedRecord({{"GlassesUnlock", owned}}));
    // Cat level 2: the look is put on when its start cut-scene ends.
    const std::string file = d.write("dressed.scenario", std::string(R"(wait-frames 2
set @GameManager LevelSelected 1
tap )") + kGlasses + R"(
tap Canvas/NextButton
tap Canvas/NextButton
tap Canvas/SelectButton
tap Canvas/LetsGoButton
wait-scene Gameplay 4
expect @GameManager Glasses 2
wait-until Characters/Cat/Body/Head/Glasses/Item2 active == true 30
expect Characters/Cat activeInHierarchy true
expect Characters/Cat/Body/Head/Glasses/Item2 activeInHierarchy true
expect Characters/Cat/Body/Head/Glasses/Item0 active false
expect Characters/Cat/Body/Head/Glasses/Item1 active false
expect Characters/Cat/Body/Head/Glasses/Item3 active false
expect Characters/Cat/Body/Head/Glasses/Item5 active false
expect Characters/Cat/Body/Head/Hat/Item0 active true
expect Characters/Cat/Body/Head/Hat/Item5 active false
expect Characters/Cat/Body/Collar/Item0 active true
quit
)");
    // Besides Item2 being on, the script checks that other glasses are off and that hat and collar
    // stay at Item0, so a look that switches on too much also fails.
    auto r =
        runGame({"--headless", "--data-dir", d.path(), "--scene", "PlayerCustomization", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Menus, TooFewCoinsShowTheWarningAndBuyNothing) {
    TempDir d;
    // 200 coins fall short of the 250 price of item 2, so the purchase must change neither the
    // coins nor the unlock. Three more taps then lead from item 2 to item 5, the end of the row,
    // where NextButton disappears.
    storeSet(d, "GameData", savedRecord({{"Coins", 200}}));
    const std::string file = d.write("poor.scenario", std::string("wait-frames 2\ntap ") + kGlasses + R"(
tap Canvas/NextButton
tap Canvas/NextButton
tap Canvas/PurchaseButton
expect Canvas/WarningText active true
expect @PlayerSelectionHandler Gdata.Coins 200
expect @PlayerSelectionHandler Gdata.GlassesUnlock.2 false
expect Canvas/PurchaseButton active true
wait-real 2.2
expect Canvas/WarningText active false
tap Canvas/NextButton
tap Canvas/NextButton
tap Canvas/NextButton
expect @PlayerSelectionHandler GlassesNo 5
expect Canvas/NextButton active false
quit
)");
    auto r =
        runGame({"--headless", "--data-dir", d.path(), "--scene", "PlayerCustomization", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Menus, LevelsOpenUpToTheModesProgressAndTheCounterIsStored) {
    TempDir d;
    // Three completed levels open the fourth and leave the fifth locked. Tapping that lock must
    // not leave the scene.
    storeSet(d, "GameData", savedRecord({{"M0LevelCompleted", 3}}));
    const std::string file = d.write("levels.scenario", R"(wait-frames 2
expect Canvas/CatLevels/Viewport/Content/Level4/Lock active false
expect Canvas/CatLevels/Viewport/Content/Level4/Picture/Rest activeInHierarchy true
expect Canvas/CatLevels/Viewport/Content/Level5/Lock active true
expect @LevelSelectionHandler length 3
tap Canvas/CatLevels/Viewport/Content/Level5/Lock
expect-scene LevelSelection
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "LevelSelection", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto dump = runGame({"--store-dump", "--data-dir", d.path()});
    // The default is null, so a store without LevelReached fails the comparison.
    EXPECT_EQ(Json::parse(dump.out, nullptr, false).value("LevelReached", Json()), 3) << dump.out;
}

TEST(Menus, StoredSettingsOutOfRangeAreClampedWithOneWarningAndKeptAfterAChange) {
    TempDir d;
    // The sensitivity lives inside the GameData record while QualityIndex is a store key of its
    // own, so both places are covered: -3 must become 0 and 7 must become 2.
    storeSet(d, "GameData", savedRecord({{"ControllsSensitivity", -3}}));
    storeSet(d, "QualityIndex", "7");
    const std::string file = d.write("settings.scenario", R"(wait-frames 2
expect @GameManager QualityIndex 2
expect @GameManager SenstivityIndex 0
expect Canvas/SettingPanel/Card/SensitivitySlider:Slider value 0
tap Canvas/MainPannel/SettingsButton
expect Canvas/SettingPanel/Card/QualityHigh/Selected active true
tap Canvas/SettingPanel/Card/QualityLow
tap Canvas/SettingPanel/Card/MusicButton
expect @MainMenuHandler musicStatus false
expect Canvas/SettingPanel/Card/MusicButton/State:Text text "Off"
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two settings are out of range, yet one warning is expected: they share a single message,
    // which must quote the stored value 7 and not the clamped 2.
    EXPECT_EQ(count(r.err, "stored settings out of range"), 1u) << r.err;
    EXPECT_NE(r.err.find("QualityIndex 7"), std::string::npos) << r.err;

    // The next start comes back with the player's choices and no warning.
    const std::string next = d.write("next.scenario", R"(wait-frames 2
expect @GameManager QualityIndex 0
expect @MainMenuHandler musicStatus false
expect Canvas/SettingPanel/Card/MusicButton/State:Text text "Off"
quit
)");
    // Reuses the data directory, so quality 0 and music off can come only from what the first run
    // stored.
    auto second = runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", next});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(count(second.err, "stored settings out of range"), 0u) << second.err;
}

} // namespace
