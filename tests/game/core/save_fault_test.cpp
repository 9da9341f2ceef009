// Saves the store does not take: another program holding the store's write lock, or a store
// that refuses the write. The save is an error line, nothing in memory pretends it was written,
// and the record reaches the store with the next save.
#include "support/game_fixture.h"

#include "core/game_data.h"
#include "core/persistent_data_manager.h"

#include <sqlite3.h>

namespace {

using hbtest::GameTest;

// A second connection to the game's store file, as another program would hold it.
class OtherProgram {
public:
    OtherProgram() { EXPECT_EQ(sqlite3_open(hb::Application::storePath().c_str(), &db_), SQLITE_OK); }
    ~OtherProgram() { sqlite3_close(db_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    void run(const char* sql) {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

private:
    sqlite3* db_ = nullptr;
};

struct Blocker {
    const char* name;
    const char* block;   // what the other program does to keep the save out
    const char* unblock; // and how it lets go
    const char* reason;  // in the manager's error line
};

struct Saved {
    const char* key;
    const char* label; // the record's name in the log
};

void PrintTo(const Blocker& b, std::ostream* os) {
    *os << b.name;
}

class SaveFaultTest : public GameTest {
protected:
    PersistentDataManager& pdm() { return *PersistentDataManager::instance; }
};

class SaveFault : public SaveFaultTest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(SaveFault, FailedSaveIsAnErrorAndTheRecordIsWrittenAtTheNextSave) {
    const Blocker& b = GetParam();
    boot();
    frames(1);
    pdm().SaveGameData();
    pdm().SaveGameAnalyticsData();
    ASSERT_EQ(pdm().gameDataString, store().getString("GameData"));

    // Each record fails once; a save of the other record, once the store takes writes again,
    // brings it in.
    for (const Saved& s : {Saved{"GameData", "GameData"}, Saved{"GameAnalytics", "GameAnalyticsData"}}) {
        SCOPED_TRACE(s.key);
        const bool data = s.key == std::string("GameData");
        pdm().GData->Coins += 300;
        pdm()._GA->MainMenu = !pdm()._GA->MainMenu;
        const std::string before = data ? pdm().gameDataString : pdm().GAString;
        ASSERT_EQ(store().getString(s.key), before);
        OtherProgram other;
        other.run(b.block);
        log.clear();
        data ? pdm().SaveGameData() : pdm().SaveGameAnalyticsData();
        EXPECT_EQ(countLog(hb::LogLevel::Info, "saved to the store"), 0);
        EXPECT_EQ(
            countLog(hb::LogLevel::Error, std::string(s.label) + " not saved to the store (" + b.reason), 1);
        EXPECT_EQ(countLog(hb::LogLevel::Error, "it is written at the next save"), 1);
        EXPECT_EQ(data ? pdm().gameDataString : pdm().GAString, before) << "the text last written stays";
        EXPECT_TRUE(data ? pdm().hasUnsavedGameData() : pdm().hasUnsavedAnalytics());
        EXPECT_EQ(store().getString(s.key), before);
        other.run(b.unblock);

        data ? pdm().SaveGameAnalyticsData() : pdm().SaveGameData();
        EXPECT_FALSE(pdm().hasUnsavedGameData());
        EXPECT_FALSE(pdm().hasUnsavedAnalytics());
        EXPECT_EQ(store().getString(s.key), data ? pdm().gameDataString : pdm().GAString);
        EXPECT_NE(store().getString(s.key), before);
    }
    EXPECT_EQ(pdm().gameDataString, gameDataToJson(*pdm().GData));
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, SaveFault,
    ::testing::Values(
        Blocker{"AnotherProgramWrites", "BEGIN EXCLUSIVE", "COMMIT", "another program holds the store"},
        Blocker{"StoreRefuses",
                "CREATE TRIGGER refuse BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'no'); END",
                "DROP TRIGGER refuse", "the store refused the write"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save kept out during play still reaches the store when the game quits.
TEST_F(SaveFaultTest, UnsavedRecordIsWrittenAtQuit) {
    boot();
    frames(1);
    pdm().GData->Coins = 1234;
    {
        OtherProgram other;
        other.run("BEGIN EXCLUSIVE");
        pdm().SaveGameData();
        other.run("COMMIT");
    }
    ASSERT_TRUE(pdm().hasUnsavedGameData());
    engine->runQuitHooks();
    EXPECT_FALSE(pdm().hasUnsavedGameData());
    EXPECT_EQ(store().getString("GameData"), gameDataToJson(*pdm().GData));
    EXPECT_EQ(store().busyWait(), hb::KeyValueStore::kFrameBusyWaitMs) << "the quit's long wait ends with it";
}

} // namespace
