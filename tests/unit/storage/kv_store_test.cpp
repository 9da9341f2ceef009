/*
 * Tests the SQLite-backed key-value store on real files: typed reads and writes, file permissions,
 * refusal of files it does not own, locking, logging and survival of a killed process. The fixture
 * gives a test a fresh folder and a database path in it, and openStore opens that path and reports
 * a failure. Several tests also open the file directly through SQLite to play another program, so
 * the order in which connections open, lock and close matters.
 */
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/storage/kv_store.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hb {
namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs this writable string; the folder it
        // creates is readable by its owner only.
        std::string templ = (fs::temp_directory_path() / "hb_store_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Can return null, since an EXPECT does not stop the test; callers assert on the result before
    // using it.
    std::unique_ptr<KeyValueStore> openStore(const std::string& path) {
        std::string error;
        auto store = KeyValueStore::open(path, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    fs::path dir_;
    std::string path_;
};

// Keeps just the permission bits, so the result compares directly with values such as 0600.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST_F(KeyValueStoreTest, RoundTripsAndTypes) {
    auto store = openStore(path_);
    ASSERT_TRUE(store);
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The byte 0xFF is not valid UTF-8, so the value must come back as raw bytes.
    const std::string binary("a\0b\xFF", 4);
    EXPECT_EQ(store->setString("name", "Ann"), StoreStatus::Ok);
    EXPECT_EQ(store->setString("", "empty key"), StoreStatus::Ok);
    EXPECT_EQ(store->setString("blob", binary), StoreStatus::Ok);
    // A quote in a key would break a statement built by pasting text together; here it must be
    // stored as plain data.
    EXPECT_EQ(store->setString("quote'; DROP TABLE entries; --", "x"), StoreStatus::Ok);
    EXPECT_EQ(store->setInt("coins", 250), StoreStatus::Ok);
    // The two extremes show that integers keep their full 64 bits; a detour through a double would
    // round INT64_MAX.
    EXPECT_EQ(store->setInt("min", INT64_MIN), StoreStatus::Ok);
    EXPECT_EQ(store->setInt("max", INT64_MAX), StoreStatus::Ok);

    EXPECT_EQ(store->getString("name"), "Ann");
    EXPECT_EQ(store->getString(""), "empty key");
    EXPECT_EQ(store->getString("blob"), binary);
    EXPECT_EQ(store->getString("quote'; DROP TABLE entries; --"), "x");
    EXPECT_EQ(store->getInt("coins"), 250);
    EXPECT_EQ(store->getInt("min"), INT64_MIN);
    EXPECT_EQ(store->getInt("max"), INT64_MAX);

    // The other type, or nothing at all, reads as the fallback.
    EXPECT_EQ(store->getString("coins", "none"), "none");
    EXPECT_EQ(store->getInt("name", -1), -1);
    EXPECT_EQ(store->getString("missing", "dflt"), "dflt");
    EXPECT_EQ(store->getInt("missing", 7), 7);
    EXPECT_EQ(store->getString("missing"), "");
    EXPECT_EQ(store->getInt("missing"), 0);

    // Overwriting changes the type.
    EXPECT_EQ(store->setInt("name", 3), StoreStatus::Ok);
    EXPECT_EQ(store->getInt("name"), 3);
    EXPECT_EQ(store->getString("name", "gone"), "gone");

    EXPECT_TRUE(store->hasKey("coins"));
    EXPECT_EQ(store->remove("coins"), StoreStatus::Ok);
    EXPECT_FALSE(store->hasKey("coins"));
    // Removing a key that is already gone counts as success.
    EXPECT_EQ(store->remove("coins"), StoreStatus::Ok);
    EXPECT_FALSE(store->hasKey("never"));
}

TEST_F(KeyValueStoreTest, AllAndDumpJson) {
    auto store = openStore(path_);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->all().empty());
    EXPECT_EQ(store->dumpJson(), "{}");

    // Inserted out of order on purpose: all() and dumpJson() must sort by key, giving alpha, mid,
    // zeta.
    store->setString("zeta", "last");
    store->setInt("alpha", -5);
    store->setString("mid", "say \"hi\"");
    const auto entries = store->all();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "alpha");
    EXPECT_TRUE(entries[0].isInt);
    EXPECT_EQ(entries[0].num, -5);
    EXPECT_EQ(entries[1].key, "mid");
    EXPECT_FALSE(entries[1].isInt);
    EXPECT_EQ(entries[1].text, "say \"hi\"");
    EXPECT_EQ(entries[2].key, "zeta");

    // Integers appear bare and strings quoted with their inner quotes escaped, so the dump parses
    // as JSON again.
    EXPECT_EQ(store->dumpJson(), R"({"alpha":-5,"mid":"say \"hi\"","zeta":"last"})");
    EXPECT_TRUE(parseJson(store->dumpJson()).ok());
}

TEST_F(KeyValueStoreTest, ReopenKeepsEntriesAndFilesArePrivate) {
    // Neither save nor slot1 exists yet, so open has to create both folders.
    const std::string nested = (dir_ / "save" / "slot1" / "prefs.db").string();
    {
        auto store = openStore(nested);
        ASSERT_TRUE(store);
        store->setString("level", "12");
        store->setInt("stars", 3);
        // Moving hands the open connection over.
        KeyValueStore moved = std::move(*store);
        // The side files have to be checked inside this block, as SQLite normally removes them
        // when the last connection closes.
        EXPECT_EQ(moved.getInt("stars"), 3);
        // SQLite's side files carry the same data and must be just as private.
        EXPECT_EQ(modeOf(nested + "-wal"), 0600u);
        EXPECT_EQ(modeOf(nested + "-shm"), 0600u);
        // Had this write got through, the reopened store below would read 4 stars and not 3.
        EXPECT_EQ(store->setInt("stars", 4), StoreStatus::Failed) << "a moved-from store is closed";
    }
    EXPECT_EQ(modeOf(nested), 0600u);
    // The mask 0077 covers group and others, so this holds if the folder grants them nothing,
    // whatever the owner has.
    EXPECT_EQ(modeOf(dir_ / "save") & 0077, 0u);
    EXPECT_EQ(modeOf(dir_ / "save" / "slot1") & 0077, 0u);

    auto again = openStore(nested);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getString("level"), "12");
    EXPECT_EQ(again->getInt("stars"), 3);

    // A file left world-readable by something else is narrowed on open.
    again.reset();
    ASSERT_EQ(::chmod(nested.c_str(), 0644), 0);
    // The temporary store closes at the end of this statement; opening alone must change the mode.
    ASSERT_TRUE(openStore(nested));
    EXPECT_EQ(modeOf(nested), 0600u);
}

TEST_F(KeyValueStoreTest, CorruptFileIsReportedAndLeftAlone) {
    // The text does not begin with SQLite's header, and the padding makes the file longer than a
    // typical 4096-byte page.
    const std::string garbage =
        "this is a save file from a text editor, not a database\n" + std::string(4096, 'x');
    { std::ofstream(path_, std::ios::binary) << garbage; }
    // Starts from a mode that open narrows on a real store, so a change made before the file was
    // recognised would show up as 0600.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    std::string error;
    EXPECT_EQ(KeyValueStore::open(path_, &error), nullptr);
    EXPECT_EQ(modeOf(path_), 0644u) << "not even its mode changes";
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_NE(error.find("not a usable store"), std::string::npos) << error;

    std::ifstream in(path_, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
    // A leftover -wal file would mean that the file had been switched to write-ahead logging
    // before it was refused.
    EXPECT_FALSE(fs::exists(path_ + "-wal"));

    // A path that cannot be a file fails the same way.
    EXPECT_EQ(KeyValueStore::open(dir_.string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Reads the file as raw bytes; one that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Another program's SQLite file in the store's place is refused before anything is written to
// it: not a table, not the journal mode in its header. A file that is (or may become) a store
// opens.
TEST_F(KeyValueStoreTest, SqliteFilesOfOtherProgramsAreRefusedByteForByte) {
    struct Case {
        const char* sql;
        bool opens;
    };
    // The refused files are, in turn, a foreign table, a table with the store's name but other
    // columns, and one with nearly the right columns but no num and no primary key. An additional
    // table beside a correct entries table is accepted.
    const Case cases[] = {
        {"CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('ann', 3)", false},
        {"CREATE TABLE entries (id INTEGER PRIMARY KEY, payload BLOB)", false},
        {"CREATE TABLE entries (key TEXT, kind INTEGER, text TEXT)", false},
        {"", true}, // an empty file is a new store
        {"CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num "
         "INTEGER);"
         "CREATE TABLE later (x)",
         true},
    };
    for (const Case& c : cases) {
        fs::remove(path_);
        { std::ofstream touch(path_); }
        // With no SQL the file stays at zero bytes, as touch left it.
        if (*c.sql) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
            // Closed before the snapshot, so that the bytes read next are the finished file and no
            // other connection is around when the store opens it.
            sqlite3_close(db);
        }
        const std::string before = slurp(path_);
        std::string error;
        auto store = KeyValueStore::open(path_, &error);
        EXPECT_EQ(store != nullptr, c.opens) << c.sql << ": " << error;
        if (c.opens) {
            // A write is tried as well, since opening might succeed on a table that the store
            // cannot use.
            EXPECT_EQ(store->setString("k", "v"), StoreStatus::Ok) << c.sql;
            // An accepted file may change, so the byte comparison below applies to refused ones
            // only.
            continue;
        }
        EXPECT_NE(error.find("another program"), std::string::npos) << error;
        // Compared inside EXPECT_TRUE, so a failure prints the SQL and not two binary files.
        EXPECT_TRUE(slurp(path_) == before) << c.sql;
        EXPECT_FALSE(fs::exists(path_ + "-wal")) << c.sql;
        EXPECT_FALSE(fs::exists(path_ + "-journal")) << c.sql;
    }
}

// The store a run falls back to when its file cannot be used: it works and makes no file,
// not even in the working folder.
TEST_F(KeyValueStoreTest, StoreInMemoryMakesNoFile) {
    const fs::path before = fs::current_path();
    // Makes the test folder the working folder, so a file created under a relative name would land
    // where is_empty finds it.
    fs::current_path(dir_);
    std::string error;
    auto store = KeyValueStore::openInMemory(&error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->path(), "");
    EXPECT_EQ(store->setString("GameData", "{}"), StoreStatus::Ok);
    EXPECT_EQ(store->getString("GameData"), "{}");
    store.reset();
    // Restored before TearDown, which deletes the folder the process would otherwise still be in.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir_));

    // A store that was never opened fails its writes and answers reads with the fallback.
    KeyValueStore closed;
    EXPECT_EQ(closed.setString("k", "v"), StoreStatus::Failed);
    EXPECT_EQ(closed.getString("k", "fallback"), "fallback");
}

// Another program holding the write lock makes a write Busy after the store's short wait; the
// entry stays as it was and the same write goes through once the lock is gone.
TEST_F(KeyValueStoreTest, WriteUnderAnotherProgramsLockIsBusy) {
    auto store = openStore(path_);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->busyWait(), KeyValueStore::kFrameBusyWaitMs);
    ASSERT_EQ(store->setString("GameData", "old"), StoreStatus::Ok);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock and holds it until COMMIT. In write-ahead mode, which the store uses,
    // readers are not blocked by it, so getString below still works.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Keeps the expected messages out of the test output while LogCapture collects them.
    setLogToStderr(false);
    LogCapture log;
    EXPECT_EQ(store->setString("GameData", "new"), StoreStatus::Busy);
    EXPECT_EQ(store->setInt("LevelReached", 3), StoreStatus::Busy);
    EXPECT_EQ(store->remove("GameData"), StoreStatus::Busy);
    setLogToStderr(true);
    // One message for each of the two sets and the remove.
    EXPECT_EQ(log.count("another program holds the store"), 3);
    EXPECT_EQ(store->getString("GameData"), "old") << "reads go on while another program writes";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(store->setString("GameData", "new"), StoreStatus::Ok);
    EXPECT_EQ(store->getString("GameData"), "new");
}

TEST_F(KeyValueStoreTest, FailedWriteLogsKeyNotValue) {
    // Opens and closes a store first, because the trigger needs the entries table to exist.
    ASSERT_TRUE(openStore(path_));
    {
        // Make one key unwritable from outside, the way a broken file would refuse it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // The trigger aborts an insert for the key "locked" and lets other keys through, so the
        // failure depends on the key and not on the file.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = 'locked' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = openStore(path_);
    ASSERT_TRUE(store);
    setLogToStderr(false);
    LogCapture log;
    // Text and integer values are both tried, as neither may reach the log; the key may, since it
    // is needed to find the problem.
    EXPECT_EQ(store->setString("locked", "secret-password"), StoreStatus::Failed);
    EXPECT_EQ(store->setInt("locked", 424242), StoreStatus::Failed);
    setLogToStderr(true);
    EXPECT_EQ(log.count("locked"), 2);
    EXPECT_FALSE(log.contains("secret-password"));
    EXPECT_FALSE(log.contains("424242"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_FALSE(store->hasKey("locked"));
    // One refused write must not leave the store unusable for the next.
    EXPECT_EQ(store->setString("other", "fine"), StoreStatus::Ok);
}

// A child counts up as fast as durable writes allow and reports each committed number; it is
// killed mid-stream. Whatever it reported must be on disk.
TEST_F(KeyValueStoreTest, KilledWriterLosesNothingCommitted) {
    int fds[2];
    // The pipe carries the committed numbers from child to parent, and what was written to it
    // remains readable after the child dies.
    ASSERT_EQ(::pipe(fds), 0);
    // Forked before this test opens a store, because an SQLite connection must not be carried
    // across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        std::string error;
        auto store = KeyValueStore::open(path_, &error);
        // _exit ends the child without running the exit handlers it inherited from the test
        // program. The codes 2, 3 and 4 tell a failed open, write and report apart.
        if (!store) ::_exit(2);
        for (int64_t n = 1;; ++n) {
            // The number is reported only after setInt has returned Ok, so a number seen in the
            // pipe was committed first. Swapping the two steps would make the final check
            // meaningless.
            if (store->setInt("counter", n) != StoreStatus::Ok) ::_exit(3);
            if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);
        }
    }
    ::close(fds[1]);

    // Let it commit a good number of writes (or run for a while on a slow disk), then kill it.
    int64_t last = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    // Stops at 200 commits or after 800 ms, whichever comes first.
    while (last < 200 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The 50 ms timeout brings the loop back to its deadline check when the child is slow.
        if (::poll(&p, 1, 50) <= 0) continue;
        int64_t n = 0;
        // A child that has ended closes the pipe, and read then returns 0; waiting on would be
        // pointless.
        if (::read(fds[0], &n, sizeof n) != sizeof n) break;
        last = n;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells death by signal from the child's own exits, which would mean that the store had failed
    // and not that it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;
    // Collects numbers the child reported between the last read and the kill. The loop ends
    // because the write end is closed in both processes; with the parent's copy open, read would
    // block.
    for (int64_t n = 0; ::read(fds[0], &n, sizeof n) == sizeof n;)
        last = n;
    ::close(fds[0]);
    ASSERT_GT(last, 0) << "the child never committed";

    // The killed child never closed its store, so this open also has to recover what is still in
    // the write-ahead log.
    auto store = openStore(path_);
    ASSERT_TRUE(store);
    const auto entries = store->all();
    // The child overwrote a single key throughout, so a second entry would be a leftover that
    // should not exist.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isInt);
    // At most one write can have committed without being reported.
    EXPECT_GE(entries[0].num, last);
    // If last is 200, a stored 201 is the write that was committed just before the kill stopped
    // its report.
    EXPECT_LE(entries[0].num, last + 1);
}

} // namespace
} // namespace hb
