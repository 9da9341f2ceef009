/*
 * Stores text and integers by key in one SQLite table, through statements prepared once and
 * reused. Opening a file follows a strict order: create it, prove it is a store, narrow its mode,
 * switch on the write-ahead log, then prepare the statements. Each later operation binds its
 * values, steps its statement and lets a ResetOnExit guard put it back. A store without a database
 * answers with Failed, the fallback or an empty result. Reads likewise fall back after logging an
 * error, so only the writes return a status.
 */
#include "engine/storage/kv_store.h"

#include "engine/json/json.h"
#include "engine/log/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hb {

namespace {

// These values are saved in the kind column and are repeated as the literals 0 and 1 in the two
// insert statements, so all of them must change together, and existing files would then be
// misread.
constexpr int kKindString = 0;
constexpr int kKindInt = 1;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS entries ("
                                     "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                                     "text TEXT, num INTEGER)";
// Setting a key that exists replaces its kind and both value columns, so a key that held a number
// becomes text with num cleared. A key never has two values.
constexpr const char* kSetString = "INSERT INTO entries (key, kind, text, num) VALUES (?1, 0, ?2, NULL) "
                                   "ON CONFLICT (key) DO UPDATE SET "
                                   "kind = excluded.kind, text = excluded.text, num = excluded.num";
constexpr const char* kSetInt = "INSERT INTO entries (key, kind, text, num) VALUES (?1, 1, NULL, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET "
                                "kind = excluded.kind, text = excluded.text, num = excluded.num";
// The entry table's columns as table_info lists them, for telling a store from another
// program's SQLite file.
constexpr const char* kLayoutQuery = "SELECT count(*), group_concat(lower(name || ' ' || type), ',') FROM "
                                     "(SELECT name, type FROM pragma_table_info('entries') ORDER BY cid)";
// Must match kLayoutQuery's output letter for letter: lower case, in column order, with a comma
// and no space between columns. A change to kCreateTable that is not made here too would have the
// store's own files refused at the next open.
constexpr const char* kLayout = "key text,kind integer,text text,num integer";
constexpr const char* kGet = "SELECT kind, text, num FROM entries WHERE key = ?1";
constexpr const char* kRemove = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kAll = "SELECT key, kind, text, num FROM entries ORDER BY key";

// Puts a cached statement back to its unbound, runnable state however the caller leaves.
struct ResetOnExit {
    // The reset must come on every path. A read that stopped at its row would otherwise keep its
    // read transaction open, and SQLite refuses new bindings on a statement that has not been
    // reset.
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// An empty view may carry a null pointer, which SQLite would store as NULL rather than "".
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text. The text must
    // therefore outlive the step; the guard in each caller clears the bindings before the caller's
    // views can go away.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its length, because fetching it may convert the value and change
    // the byte count. Using the length keeps text that contains zero bytes whole. NULL comes back
    // as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!bytes) return {};
    return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Create each missing folder above PATH, private to the player.
bool makeParents(const std::string& path, std::string* why) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::filesystem::path prefix;
    // Builds the path up one part at a time: for "a/b/store.db" it makes "a" and then "a/b".
    // Folders that exist give EEXIST and keep their mode, and a bare file name has no parent, so
    // nothing is made.
    for (const auto& part : parent) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = fmt::format("cannot create folder {}: {}", prefix.string(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// Create the file if needed, private to the player from the start. An existing file is narrowed
// only once it has shown it is a store (narrowToOwner), so a file that is not keeps its mode too.
bool makeFile(const std::string& path, std::string* why) {
    // The mode applies only if this call creates the file. The descriptor is closed at once, since
    // all that is needed is that the file exists when SQLite opens it without its create flag.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = fmt::format("cannot open: {}", std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

// Before SQLite makes its side files, which take the store file's mode.
bool narrowToOwner(const std::string& path, std::string* why) {
    if (::chmod(path.c_str(), 0600) == 0) return true;
    *why = fmt::format("cannot set mode 0600: {}", std::strerror(errno));
    return false;
}

// Run a fixed statement (no outside input) and return its first two text columns, if any.
bool runFixed(sqlite3* db, const char* sql, std::string* firstText, std::string* secondText = nullptr) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW && firstText) *firstText = columnText(raw, 0);
    if (rc == SQLITE_ROW && secondText) *secondText = columnText(raw, 1);
    // Stepping on to the end matters: an error after the first row still turns the result to
    // false. With no row at all the output strings keep what they held.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(raw);
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE;
}

// Only reads: a file that fails here is left exactly as it was. A fresh file has no tables; a
// store has the entry table with its four columns. Any other SQLite file is another program's.
bool checkIsStore(sqlite3* db, std::string* why) {
    // The count is read as text, so a fresh file gives "0" and skips the layout tests.
    std::string tables;
    if (!runFixed(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables)) {
        *why = fmt::format("not a usable store ({})", sqlite3_errmsg(db));
        return false;
    }
    std::string columns, layout;
    // Without an entries table this query still succeeds, with columns "0" and an empty layout.
    // That is how a foreign file is told from one with a different entries table.
    if (tables != "0" && !runFixed(db, kLayoutQuery, &columns, &layout)) {
        *why = fmt::format("not a usable store ({})", sqlite3_errmsg(db));
        return false;
    }
    if (tables != "0" && layout != kLayout) {
        *why = columns == "0"
                   ? "not a usable store (an SQLite file of another program: no entry table)"
                   : "not a usable store (an SQLite file of another program: unexpected table layout)";
        return false;
    }
    std::string check;
    // Only the first row is kept, which is "ok" for a sound file and otherwise the first problem
    // found.
    if (!runFixed(db, "PRAGMA quick_check", &check)) {
        *why = fmt::format("not a usable store ({})", sqlite3_errmsg(db));
        return false;
    }
    if (check != "ok") {
        *why = fmt::format("store is damaged ({})", check);
        return false;
    }
    return true;
}

// Extended result codes carry the basic code in their low byte. SQLITE_BUSY_SNAPSHOT, for example,
// is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

void KeyValueStore::DbClose::operator()(sqlite3* db) const {
    // The v2 form accepts a connection that still has statements and finishes closing when the
    // last is finalized, so the order in which the members are destroyed does not matter.
    sqlite3_close_v2(db);
}
void KeyValueStore::StmtFinalize::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

KeyValueStore::~KeyValueStore() = default;
KeyValueStore::KeyValueStore(KeyValueStore&&) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&&) noexcept = default;

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path, std::string* error) {
    std::string why;
    // The message is taken as a string, so text from sqlite3_errmsg is copied before the store,
    // and the connection that owns that text, is destroyed on return.
    auto fail = [&](std::string message) -> std::unique_ptr<KeyValueStore> {
        if (error) *error = fmt::format("store {}: {}", path, message);
        return nullptr;
    };
    if (path.empty()) return fail("empty path");
    if (!makeParents(path, &why) || !makeFile(path, &why)) return fail(why);

    auto store = std::make_unique<KeyValueStore>();
    store->path_ = path;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Ownership is taken before the result is tested, because SQLite usually hands back a
    // connection even when opening fails, and that one must be closed too.
    store->db_.reset(raw);
    if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may be mid-write; at open nobody is waiting on a frame yet.
    sqlite3_busy_timeout(db, kPatientBusyWaitMs);

    // Nothing is written before the file has shown it is a store (or empty).
    if (!checkIsStore(db, &why) || !narrowToOwner(path, &why)) return fail(why);
    std::string mode;
    if (!runFixed(db, "PRAGMA journal_mode = WAL", &mode))
        return fail(fmt::format("not a usable store ({})", sqlite3_errmsg(db)));
    // SQLite reports the mode now in force, not an error, when it cannot switch, so the answer
    // itself has to be compared.
    if (mode != "wal") return fail(fmt::format("cannot use a write-ahead log (journal mode {})", mode));
    // This setting belongs to the connection and not to the file, so it is made at each open. With
    // the write-ahead log it syncs the log at every commit.
    if (!runFixed(db, "PRAGMA synchronous = FULL", nullptr)) return fail(sqlite3_errmsg(db));
    if (!store->prepareStatements(&why)) return fail(why);
    // From here on a save may run inside a frame, so the long wait used while opening gives way to
    // the short one.
    store->setBusyWait(kFrameBusyWaitMs);
    return store;
}

// Needs no file, mode or log steps, only the table and the statements. The contents vanish with
// the connection.
std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory(std::string* error) {
    auto store = std::make_unique<KeyValueStore>();
    store->inMemory_ = true;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    store->db_.reset(raw);
    std::string why = rc == SQLITE_OK ? "" : (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    if (rc == SQLITE_OK) sqlite3_extended_result_codes(raw, 1);
    if (rc != SQLITE_OK || !store->prepareStatements(&why)) {
        if (error) *error = fmt::format("store in memory: {}", why);
        return nullptr;
    }
    return store;
}

bool KeyValueStore::canChangeThreads() {
    // Zero means SQLite was built without its mutexes. Other values let a store pass from one
    // thread to another, but do not all promise that two threads may use it at once.
    return sqlite3_threadsafe() != 0;
}

bool KeyValueStore::prepareStatements(std::string* why) {
    sqlite3* db = db_.get();
    // The table has to exist first, because preparing a statement checks its table and columns
    // against the schema.
    if (!runFixed(db, kCreateTable, nullptr)) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    // The slot is a reference, so the loop fills the store's own members. If one statement fails,
    // those already made are finalized with the store.
    struct Prepared {
        Stmt& slot;
        const char* sql;
    };
    for (const Prepared& p : {Prepared{setString_, kSetString}, Prepared{setInt_, kSetInt},
                              Prepared{get_, kGet}, Prepared{remove_, kRemove}, Prepared{all_, kAll}}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            *why = fmt::format("unexpected table layout ({})", sqlite3_errmsg(db));
            return false;
        }
        p.slot.reset(stmt);
    }
    return true;
}

void KeyValueStore::setBusyWait(int ms) {
    // A negative wait becomes 0, which makes SQLite report a busy store at once. The value is also
    // kept for the log line in write.
    busyWaitMs_ = ms < 0 ? 0 : ms;
    if (db_) sqlite3_busy_timeout(db_.get(), busyWaitMs_);
}

// Shared last step of the two setters and remove. No transaction is opened around it, so each
// change is committed by the time the step reports SQLITE_DONE. WHAT is the verb for the log line.
// The caller's guard resets the statement only afterwards, so the error text is still that of this
// step.
StoreStatus KeyValueStore::write(sqlite3_stmt* stmt, std::string_view key, const char* what) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return StoreStatus::Ok;
    if (isBusy(rc)) {
        logError("store: could not {} key '{}': another program holds the store (waited {} ms)", what, key,
                 busyWaitMs_);
        return StoreStatus::Busy;
    }
    logError("store: could not {} key '{}': {}", what, key, sqlite3_errmsg(db_.get()));
    return StoreStatus::Failed;
}

StoreStatus KeyValueStore::setString(std::string_view key, std::string_view value) {
    if (!db_) return StoreStatus::Failed;
    sqlite3_stmt* stmt = setString_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    bindText(stmt, 2, value);
    return write(stmt, key, "save");
}

StoreStatus KeyValueStore::setInt(std::string_view key, int64_t value) {
    if (!db_) return StoreStatus::Failed;
    sqlite3_stmt* stmt = setInt_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    sqlite3_bind_int64(stmt, 2, value);
    return write(stmt, key, "save");
}

StoreStatus KeyValueStore::remove(std::string_view key) {
    if (!db_) return StoreStatus::Failed;
    sqlite3_stmt* stmt = remove_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    // Removing a key that is not there changes no rows and is still Ok.
    return write(stmt, key, "remove");
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) {
    if (!db_) return std::string(fallback);
    sqlite3_stmt* stmt = get_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    // A key holding a number yields the fallback without a log line, since a row of the other kind
    // is no error. The text is copied out before the guard resets the statement and frees it.
    if (rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) == kKindString) return columnText(stmt, 1);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        logError("store: could not read key '{}': {}", key, sqlite3_errmsg(db_.get()));
    return std::string(fallback);
}

int64_t KeyValueStore::getInt(std::string_view key, int64_t fallback) {
    if (!db_) return fallback;
    sqlite3_stmt* stmt = get_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    // Text is not converted either: a key set to "12" with setString gives the fallback here.
    if (rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) == kKindInt) return sqlite3_column_int64(stmt, 2);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        logError("store: could not read key '{}': {}", key, sqlite3_errmsg(db_.get()));
    return fallback;
}

bool KeyValueStore::hasKey(std::string_view key) {
    if (!db_) return false;
    sqlite3_stmt* stmt = get_.get();
    ResetOnExit reset{stmt};
    bindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        logError("store: could not read key '{}': {}", key, sqlite3_errmsg(db_.get()));
    // True for either kind, so a key can exist while getInt or getString still returns its
    // fallback. A failed read counts as absent.
    return rc == SQLITE_ROW;
}

std::vector<KeyValueStore::Entry> KeyValueStore::all() {
    std::vector<Entry> entries;
    if (!db_) return entries;
    sqlite3_stmt* stmt = all_.get();
    ResetOnExit reset{stmt};
    int rc = SQLITE_ROW;
    // Rows come in key order. The loop ends on the first result that is not a row, so after an
    // error the caller gets the entries read up to then.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Entry e;
        e.key = columnText(stmt, 0);
        e.isInt = sqlite3_column_int(stmt, 1) == kKindInt;
        if (e.isInt)
            e.num = sqlite3_column_int64(stmt, 3);
        else
            e.text = columnText(stmt, 2);
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) logError("store: could not list entries: {}", sqlite3_errmsg(db_.get()));
    return entries;
}

// Integers stay JSON numbers and text becomes JSON strings, so the two kinds can be told apart in
// the dump. An empty store gives an empty object.
std::string KeyValueStore::dumpJson() {
    Json out = Json::object();
    for (const Entry& e : all()) {
        if (e.isInt)
            out[e.key] = e.num;
        else
            out[e.key] = e.text;
    }
    return dumpCompact(out);
}

} // namespace hb
