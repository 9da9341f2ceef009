// storage: the player's persistent key-value store (settings, progress, unlocks).
// One SQLite file holding string and integer entries. Every write is its own durable
// transaction (WAL journal, synchronous=FULL): once a setter returns Ok the entry survives a
// crash or a killed process. Depends on SQLite, json (for dumpJson) and log.
// One thread uses a store object at a time; it may pass to another thread between uses when
// canChangeThreads() (the start-up opens it on a worker). Open the file once per process.
//
// Calls that can fail return a StoreStatus. A write that another program's lock keeps out for
// longer than the store's busy wait (default kFrameBusyWaitMs, short enough for a frame) is
// Busy: nothing changed, and the same write may succeed later. Raise the wait where a pause is
// fine (quitting, the command-line store tools). A file that is not a healthy store is never
// written to: open() refuses it and leaves it byte for byte as it was; a run that still needs a
// store takes openInMemory(), which touches no file at all.
//
//   std::string error;
//   auto store = hb::KeyValueStore::open(dir + "/store.db", &error);
//   if (!store) store = hb::KeyValueStore::openInMemory(&error); // this run's progress is not kept
//   if (store->setString("GameData", text) == hb::StoreStatus::Busy) { /* try again later */ }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hb {

enum class StoreStatus {
    Ok,     // done
    Busy,   // another program holds the file's write lock; nothing changed, try again later
    Failed, // anything else: a full disk, a refused write (logged), a closed store
};

class KeyValueStore {
public:
    // How long a write waits for another program's lock before it is Busy. A frame can afford
    // the first; the second is for moments when nobody is waiting on the screen.
    static constexpr int kFrameBusyWaitMs = 3;
    static constexpr int kPatientBusyWaitMs = 2000;

    struct Entry {
        std::string key;
        bool isInt = false;
        std::string text; // the value of a string entry; empty for an int entry
        int64_t num = 0;  // the value of an int entry; 0 for a string entry
    };

    // Open or create the store at PATH. Creates missing parent folders (mode 0700) and the file
    // (mode 0600; an existing file is narrowed to 0600). Returns null and sets *ERROR (when
    // given, one line naming the path) if the file cannot be opened or is not a healthy store:
    // not an SQLite file, damaged, or an SQLite file of another program (tables but no entry
    // table of this layout). Such a file is left exactly as it was, so the caller can decide
    // what to do with it. Opening waits up to kPatientBusyWaitMs for another program's lock.
    static std::unique_ptr<KeyValueStore> open(const std::string& path, std::string* error);
    // A store that lives in memory only and creates no file; its entries end when it closes.
    // Null (with *ERROR) only when SQLite itself cannot start.
    static std::unique_ptr<KeyValueStore> openInMemory(std::string* error);
    // True when a store may be handed from one thread to another between uses: SQLite was built
    // thread-safe (Debian's is). Otherwise each store must stay on the thread that opened it.
    static bool canChangeThreads();

    // A closed store: every read gives its fallback and every write is Failed.
    KeyValueStore() = default;

    ~KeyValueStore();
    KeyValueStore(KeyValueStore&&) noexcept;
    KeyValueStore& operator=(KeyValueStore&&) noexcept;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Setters replace any entry under KEY, whatever its type. Ok once the write is on disk (for
    // a store in memory: done); otherwise one error line naming the key (never the value) is logged and the
    // entry is as it was.
    StoreStatus setString(std::string_view key, std::string_view value);
    StoreStatus setInt(std::string_view key, int64_t value);

    // Getters return FALLBACK when the key is missing or holds the other type.
    std::string getString(std::string_view key, std::string_view fallback = "");
    int64_t getInt(std::string_view key, int64_t fallback = 0);

    bool hasKey(std::string_view key);
    // Ok when KEY is gone afterwards (removing a missing key succeeds).
    StoreStatus remove(std::string_view key);

    // Every entry, sorted by key (byte order).
    std::vector<Entry> all();
    // Every entry as one compact JSON object: strings as strings, ints as numbers; "{}" if empty.
    std::string dumpJson();

    // Milliseconds a write waits for another program's lock (default kFrameBusyWaitMs).
    void setBusyWait(int ms);
    int busyWait() const { return busyWaitMs_; }

    const std::string& path() const { return path_; } // empty for a store in memory
    bool inMemory() const { return inMemory_; }

private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    bool prepareStatements(std::string* why);
    StoreStatus write(sqlite3_stmt* stmt, std::string_view key, const char* what);

    std::string path_;
    bool inMemory_ = false;
    int busyWaitMs_ = kFrameBusyWaitMs;
    // Declared first so the connection closes after its statements are finalized.
    std::unique_ptr<sqlite3, DbClose> db_;
    Stmt setString_;
    Stmt setInt_;
    Stmt get_;
    Stmt remove_;
    Stmt all_;
};

} // namespace hb
