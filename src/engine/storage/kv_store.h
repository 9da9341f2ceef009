// storage: the player's persistent key-value store (settings, progress, unlocks).
// One SQLite file holding string and integer entries. Every write is its own durable
// transaction (WAL journal, synchronous=FULL): once a setter returns true the entry survives a
// crash or a killed process. Depends on SQLite, json (for dumpJson) and log.
// One store object belongs to one thread; open the file once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hb {

class KeyValueStore {
public:
    struct Entry {
        std::string key;
        bool isInt = false;
        std::string text; // the value of a string entry; empty for an int entry
        int64_t num = 0;  // the value of an int entry; 0 for a string entry
    };

    // Open or create the store at PATH. Creates missing parent folders (mode 0700) and the file
    // (mode 0600; an existing file is narrowed to 0600). Returns null and sets *ERROR (when
    // given) if the file cannot be opened or is not a healthy store; such a file is left exactly
    // as it was so the caller can decide what to do with it.
    static std::unique_ptr<KeyValueStore> open(const std::string& path, std::string* error);

    ~KeyValueStore();
    KeyValueStore(KeyValueStore&&) noexcept;
    KeyValueStore& operator=(KeyValueStore&&) noexcept;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Setters replace any entry under KEY, whatever its type. True once the write is on disk;
    // on failure one error line naming the key (never the value) is logged and false returned.
    bool setString(std::string_view key, std::string_view value);
    bool setInt(std::string_view key, int64_t value);

    // Getters return FALLBACK when the key is missing or holds the other type.
    std::string getString(std::string_view key, std::string_view fallback = "");
    int64_t getInt(std::string_view key, int64_t fallback = 0);

    bool hasKey(std::string_view key);
    // True when KEY is gone afterwards (removing a missing key succeeds).
    bool remove(std::string_view key);

    // Every entry, sorted by key (byte order).
    std::vector<Entry> all();
    // Every entry as one compact JSON object: strings as strings, ints as numbers; "{}" if empty.
    std::string dumpJson();

    const std::string& path() const { return path_; }

private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    KeyValueStore() = default;
    bool write(sqlite3_stmt* stmt, std::string_view key, const char* what);

    std::string path_;
    // Declared first so the connection closes after its statements are finalized.
    std::unique_ptr<sqlite3, DbClose> db_;
    Stmt setString_;
    Stmt setInt_;
    Stmt get_;
    Stmt remove_;
    Stmt all_;
};

} // namespace hb
