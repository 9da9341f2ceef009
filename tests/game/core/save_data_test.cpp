// The save records: first run, what the reader takes back, bad stored text, quit-time save.
#include "support/game_fixture.h"

#include "core/game_data.h"
#include "core/persistent_data_manager.h"

#include "engine/json/json.h"

namespace {

using hbtest::GameTest;

// Text that does not parse gives a null value, so a test that looks at the members should first
// check that it has an object.
hb::Json storedJson(hb::KeyValueStore& s, const char* key) {
    auto p = hb::parseJson(s.getString(key));
    return p.ok() ? *p.value : hb::Json();
}

class SaveDataTest : public GameTest {
protected:
    // Valid only after boot has created the manager. The helpers look it up on each call, so they
    // also work after the engine has been replaced.
    PersistentDataManager& pdm() { return *PersistentDataManager::instance; }
    GameData& data() { return *pdm().GData; }
};

// The defaults come about one second after the start: at 0.9 s FirstTime still has its content
// value, and at 1.1 s it is false.
TEST_F(SaveDataTest, FreshInstallKeepsContentValuesUntilTheFirstRunDefaults) {
    boot();
    frames(1);
    EXPECT_EQ(countLog(hb::LogLevel::Info, "No GameData Found"), 1);
    EXPECT_EQ(countLog(hb::LogLevel::Info, "No GameAnalyticsData Found"), 1);
    ASSERT_TRUE(PersistentDataManager::instance);
    EXPECT_TRUE(data().FirstTime); // the content value
    runSeconds(0.9);
    EXPECT_TRUE(data().FirstTime);
    runSeconds(0.2);
    EXPECT_FALSE(data().FirstTime);
    EXPECT_TRUE(data().FirstTimePlayingGamePlay);
    EXPECT_FALSE(store().hasKey("GameData")) << "the defaults are not saved at once";
}

TEST_F(SaveDataTest, QuitRightAfterTheFirstBootStoresFirstRunValues) {
    boot();
    // Past the first-run defaults at about one second, but well before the boot screen is left at
    // ten.
    runSeconds(1.5);
    data().Coins = 0;
    engine->runQuitHooks();
    hb::Json j = storedJson(store(), "GameData");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["FirstTime"], false);
    EXPECT_EQ(j["FirstTimePlayingGamePlay"], true);
    EXPECT_EQ(j["FirstTimePlayingGame"], false);
    EXPECT_EQ(j["ControllsSensitivity"], 0.5);
    EXPECT_EQ(j["HatUnlock"], hb::Json::parse("[true,false,false,false,false,false]"));
    // A member added to the record changes this count, as it does the analytics count below. The
    // numbers have to be raised with it.
    EXPECT_EQ(j.size(), 17u) << "every member is written";
    EXPECT_EQ(storedJson(store(), "GameAnalytics").size(), 7u);
    // The manager's own copy of the text must match what went into the store.
    EXPECT_EQ(pdm().gameDataString, store().getString("GameData"));
}

TEST_F(SaveDataTest, StoredPricesAreIgnoredAndUnlockListsTakenWhole) {
    // Leaves out Gems and FirstTimePlayingGamePlay, adds an unknown member, and gives the price
    // lists wrong lengths and a null. None of this may cause a warning.
    store().setString("GameData", R"({"Coins":777,"M0LevelCompleted":4,"FirstTime":false,
        "ControllsSensitivity":0.3,"GlassesPrice":[1,2],"HatPrice":[5],"CollarPrice":[],"CatSkinPrice":null,
        "GlassesUnlock":[true,true],"HatUnlock":[true,false,true,true,false,false,true,true],
        "CollarUnlock":[true,false,false,false,false,false],"CatSkinUnlock":[true,true,true,true,true,true],
        "FirstTimePlayingGame":true,"Unknown":42})");
    boot();
    frames(1);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "GameData"), 0);
    EXPECT_EQ(data().Coins, 777);
    EXPECT_EQ(data().M0LevelCompleted, 4);
    EXPECT_EQ(data().Gems, 0);
    EXPECT_FALSE(data().FirstTimePlayingGamePlay) << "a missing flag reads as false";
    EXPECT_TRUE(data().FirstTimePlayingGame);
    EXPECT_FLOAT_EQ(data().ControllsSensitivity, 0.3f);
    // The stored list replaces the content's list at its own length: two entries stay two, and the
    // eight hats below stay eight. Code that indexes these lists cannot count on six entries.
    EXPECT_EQ(data().GlassesUnlock, (std::vector<bool>{true, true}));
    EXPECT_EQ(data().HatUnlock.size(), 8u);
    // The stored [1,2] is not taken, so price changes in the content also reach players with an
    // old save.
    EXPECT_EQ(data().GlassesPrice, (std::vector<int32_t>{0, 100, 250, 500, 800, 1200}));
    EXPECT_EQ(data().CatSkinPrice.size(), 6u);

    pdm().SaveGameData();
    const std::string first = store().getString("GameData");
    hb::Json j = storedJson(store(), "GameData");
    EXPECT_EQ(j["GlassesPrice"], hb::Json::parse("[0,100,250,500,800,1200]")) << "content prices are written";
    // The float must be written in its short form. Widened to double, 0.3f would print as
    // 0.30000001192092896. The comma in the search text rules out extra digits.
    EXPECT_NE(first.find("\"ControllsSensitivity\":0.3,"), std::string::npos) << first;
    pdm().SaveGameData();
    EXPECT_EQ(store().getString("GameData"), first) << "two saves in a row store identical text";
}

// Acts out two runs in one process. The quit hooks write the record, and the second engine has to
// find it in the store.
TEST_F(SaveDataTest, MilestoneSavedInOneRunIsReadBackInTheNext) {
    boot();
    frames(1);
    PersistentDataManager::instance->_GA->MainMenu = true;
    engine->runQuitHooks();

    // The old engine is destroyed first. Assigning directly would build the new one while the old
    // one is still alive.
    engine.reset();
    engine = std::make_unique<hb::Engine>();
    // Drops the records held in memory. Without this the milestone could still be true from the
    // first run, and the test would prove nothing about the store.
    hb::clearDataAssets();
    boot();
    frames(1);
    EXPECT_TRUE(PersistentDataManager::instance->_GA->MainMenu);
    // A milestone that was not set must come back as false, so the read does not simply mark
    // everything as reached.
    EXPECT_FALSE(PersistentDataManager::instance->_GA->Tutorial);
}

// A stored entry that cannot be read in full: the key it is stored under, its text, and a piece of
// the warning it should cause.
struct BadEntry {
    const char* name;
    const char* key;
    const char* text;
    const char* problem; // part of the warning
};

class BadStoredData : public SaveDataTest, public ::testing::WithParamInterface<BadEntry> {};

// A record that cannot be read in full keeps what it had, warns once, and the stored text
// survives every save until play changes the record.
TEST_P(BadStoredData, KeepsValuesWarnsOnceAndKeepsTheStoredText) {
    const BadEntry& c = GetParam();
    store().setString(c.key, c.text);
    boot();
    frames(1);
    // The key is searched for with its quotes, as the warning prints it. Together with the next
    // check this ties one warning to both the entry and its cause.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, std::string("\"") + c.key + "\""), 1);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, c.problem), 1);
    EXPECT_EQ(sceneName(), "Boot");
    const bool milestones = std::string(c.key) == "GameAnalytics";
    if (milestones) {
        // Until the boot's first-loading milestone (3 s) nothing changes the record.
        runSeconds(2.5);
        // A save with nothing changed must leave the damaged text as it is.
        PersistentDataManager::instance->SaveGameAnalyticsData();
        EXPECT_EQ(store().getString(c.key), c.text);
    }
    // Both branches come to 11 s in all, since the analytics cases have already run 2.5 s. That is
    // enough to leave the boot screen.
    runSeconds(milestones ? 8.5 : 11); // first-run defaults and the road to a menu
    // Either menu is accepted, because the flag that decides between them depends on how much of
    // the damaged record could be read.
    EXPECT_TRUE(sceneName() == "MainMenu" || sceneName() == "MainMenuTutorial") << sceneName();
    // For GameData, the first-run defaults and the move to a menu do change the record but do not
    // count as play. The quit-time save therefore still leaves the stored text alone.
    engine->runQuitHooks();
    if (milestones) // the first visits reported since are play: their save replaces the damaged text
        EXPECT_NE(store().getString(c.key).find("\"FirstLoading\":true"), std::string::npos);
    else
        EXPECT_EQ(store().getString(c.key), c.text);
}

// MissingUnlockList marks a difference between members: a missing number or flag reads as 0 or
// false without a warning, but a missing unlock list makes the read a failed one.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadStoredData,
    ::testing::Values(
        BadEntry{"Truncated", "GameData", R"({"Coins":)", "not valid JSON"},
        BadEntry{"NotAnObject", "GameData", "[1,2,3]", "not a JSON object"},
        BadEntry{"WrongTypes", "GameData",
                 R"({"Coins":"lots","FirstTime":false,"FirstTimePlayingGamePlay":false,"GlassesUnlock":[true],
                    "HatUnlock":[true],"CollarUnlock":[true],"CatSkinUnlock":[true, 1]})",
                 "Coins: expected an integer"},
        BadEntry{
            "MissingUnlockList", "GameData",
            R"({"Coins":5,"FirstTime":false,"GlassesUnlock":[true],"HatUnlock":[true],"CollarUnlock":[true]})",
            "CatSkinUnlock: missing"},
        BadEntry{"AnalyticsTruncated", "GameAnalytics", R"({"MainMenu":tr)", "not valid JSON"},
        BadEntry{"AnalyticsWrongType", "GameAnalytics", R"({"MainMenu":"yes","Tutorial":true})",
                 "MainMenu: expected true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults are handled member by member. "lots" and 2.5 are not integers, so Coins and
// M0LevelCompleted keep 0, while Gems between them is read as 9.
TEST_F(SaveDataTest, WrongTypedMembersKeepTheirValuesAndTheRestIsRead) {
    store().setString("GameData", R"({"Coins":"lots","Gems":9,"M0LevelCompleted":2.5,"FirstTime":false,
        "GlassesUnlock":[true,true],"HatUnlock":[true],"CollarUnlock":[true],"CatSkinUnlock":[true, 1]})");
    boot();
    frames(1);
    EXPECT_EQ(data().Coins, 0);
    EXPECT_EQ(data().Gems, 9);
    EXPECT_EQ(data().M0LevelCompleted, 0);
    EXPECT_EQ(data().GlassesUnlock.size(), 2u);
    // One wrong element rejects the whole list, so the six content entries stay and the valid
    // first element is not taken over.
    EXPECT_EQ(data().CatSkinUnlock.size(), 6u) << "a list with a wrong element is kept whole";
}

TEST_F(SaveDataTest, PlayAfterAFailedReadIsSaved) {
    store().setString("GameData", R"({"Coins":)");
    boot();
    // Lets the first-run defaults run first, so that the save below also shows that they are not
    // taken for play.
    runSeconds(2);
    EXPECT_TRUE(pdm().keepingStoredGameData());
    pdm().SaveGameData();
    EXPECT_EQ(store().getString("GameData"), R"({"Coins":)") << "nothing played yet";
    // Coins kept 0 after the failed read, so the saved value is 300. This change is what allows
    // the next save to replace the damaged text and ends the holding back.
    data().Coins += 300; // a level's reward
    pdm().SaveGameData();
    EXPECT_EQ(storedJson(store(), "GameData")["Coins"], 300);
    EXPECT_FALSE(pdm().keepingStoredGameData());
}

// Calls the reader directly, without booting. These texts mean that there is no save, which is
// different from a damaged one: nothing is found and the record passed in keeps its 3 coins.
TEST_F(SaveDataTest, NullOrBlankEntryIsNoSave) {
    for (const char* text : {"null", "  ", ""}) {
        GameData d;
        d.Coins = 3;
        RecordRead r = readGameData(text, d);
        EXPECT_FALSE(r.found) << text;
        EXPECT_EQ(d.Coins, 3);
    }
}

TEST_F(SaveDataTest, ADuplicateManagerDestroysItself) {
    boot();
    frames(1);
    PersistentDataManager* first = PersistentDataManager::instance.get();
    hb::SceneObject* o = engine->createObject("Copy");
    o->addComponent<PersistentDataManager>();
    frames(1);
    EXPECT_EQ(engine->findByPath("Copy"), nullptr);
    EXPECT_EQ(PersistentDataManager::instance.get(), first);
    // Still one line after the second manager appeared, so the duplicate did not read the store
    // before it was destroyed.
    EXPECT_EQ(countLog(hb::LogLevel::Info, "No GameData Found"), 1);
}

} // namespace

namespace {
// The state of holding back a save belongs to the latest read, not to the whole run.
TEST_F(SaveDataTest, AGoodReadAfterABadOneNoLongerKeepsTheOldText) {
    store().setString("GameData", R"({"Coins":)");
    boot();
    frames(1);
    EXPECT_TRUE(pdm().keepingStoredGameData());
    // All four unlock lists are present because a missing one would make this read fail too. The
    // other members may be left out.
    store().setString(
        "GameData",
        R"({"Coins":7,"GlassesUnlock":[true],"HatUnlock":[true],"CollarUnlock":[true],"CatSkinUnlock":[true]})");
    // Has to be called by hand, since a change in the store does not reach the record by itself.
    pdm().LoadGameData();
    EXPECT_FALSE(pdm().keepingStoredGameData());
    EXPECT_EQ(data().Coins, 7);
}
} // namespace
