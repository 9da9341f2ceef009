// The store opened ahead on a worker thread: what prefs() hands out, and what is left behind
// when the folder changes or nobody asks.
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/storage/kv_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace hb {
namespace {

// A store the worker opened and that was closed again: the file holds the entry table (so the
// open ran to its end) and the write-ahead log is gone (so no connection is left on it).
void expectClosedStoreAt(const fs::path& folder) {
    const fs::path file = folder / "store.db";
    EXPECT_FALSE(fs::exists(folder / "store.db-wal")) << "a connection is still open on " << file;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM entries", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class StorePreparationTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false); // the failing cases warn on purpose
        previousDataDir_ = Application::dataDir();
        std::string templ = (fs::temp_directory_path() / "hb_prep_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = templ;
    }
    void TearDown() override {
        Application::setDataDir(previousDataDir_);
        fs::remove_all(root_);
        setLogToStderr(true);
    }
    fs::path root_;
    std::string previousDataDir_;
};

TEST_F(StorePreparationTest, PrefsTakesTheStoreOpenedAheadOrBehavesAsWithout) {
    struct Case {
        const char* name;
        bool folderIsFile; // the store cannot be opened: the data folder is a file
        bool moveFolder;   // the data folder changes before the first prefs()
        bool take;         // prefs() is called while the preparation lives
        const char* used;  // the folder of the store prefs() gives; null: a store in memory
    };
    const Case cases[] = {
        {"taken", false, false, true, "a"},
        {"folder changed before the take", false, true, true, "b"},
        {"never taken", false, false, false, nullptr},
        {"open fails, taken", true, false, true, nullptr},
        {"open fails, never taken", true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root_ / c.name, a = dir / "a", b = dir / "b";
        fs::create_directories(dir);
        if (c.folderIsFile) std::ofstream(a) << "not a folder";
        Application::setDataDir(a.string());
        LogCapture log;
        {
            StorePreparation ready;
            if (c.moveFolder) {
                Application::setDataDir(b.string());
                expectClosedStoreAt(a); // waited for and dropped, not kept for the new folder
            }
            if (c.take) {
                KeyValueStore& store = prefs();
                EXPECT_EQ(store.inMemory(), c.used == nullptr);
                EXPECT_EQ(store.path(), c.used ? (dir / c.used / "store.db").string() : "");
                EXPECT_EQ(store.setInt("Coins", 5), StoreStatus::Ok);
            }
        }
        if (c.take) {
            // The preparation's end leaves a store it handed on open.
            EXPECT_EQ(prefs().getInt("Coins"), 5);
        } else if (!c.folderIsFile) {
            expectClosedStoreAt(a); // the thread was waited for at the end, its store closed
        }
        // The warning comes from prefs(), as without a preparation, and only when it is called.
        const std::string warning = "store " + a.string() +
                                    "/store.db: cannot open: Not a directory; the game runs on a store in "
                                    "memory and progress will not be kept";
        ASSERT_EQ(log.lines().size(), c.folderIsFile && c.take ? 1u : 0u);
        if (!log.lines().empty()) {
            EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
            EXPECT_EQ(log.lines()[0].text, warning);
        }
        closePrefs();
    }
}

} // namespace
} // namespace hb
