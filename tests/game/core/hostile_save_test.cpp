// Every document of the public JSON test suite as a stored save entry: no crash, and a document
// that is not a JSON object leaves the in-memory records as they were. (An object without the
// record's members reads them as 0 and false, as a stored record with missing members does.)
#include "support/game_fixture.h"

#include "core/game_data.h"
#include "core/persistent_data_manager.h"

#include "engine/json/json.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using hbtest::GameTest;

TEST_F(GameTest, HostileStoredDocumentsNeverCrashAndKeepTheRecords) {
    const std::filesystem::path dir = std::filesystem::path(HB_TESTDATA_DIR) / "json-test-suite/test_parsing";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    boot();
    frames(1);
    PersistentDataManager& pdm = *PersistentDataManager::instance;
    GameData& data = *pdm.GData;
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        data.Coins = 1234;
        data.Gems = 56;
        for (const char* key : {"GameData", "GameAnalytics"}) {
            ASSERT_EQ(store().setString(key, text), hb::StoreStatus::Ok);
            pdm.LoadGameData();
            pdm.LoadGameAnalyticsData();
        }
        const hb::JsonParse parsed = hb::parseJson(text);
        if (!parsed.ok() || !parsed.value->is_object()) {
            EXPECT_EQ(data.Coins, 1234) << entry.path().filename();
            EXPECT_EQ(data.Gems, 56) << entry.path().filename();
        }
        ++documents;
    }
    EXPECT_GT(documents, 300);
}

} // namespace
