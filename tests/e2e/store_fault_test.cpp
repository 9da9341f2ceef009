// The real binary on a data folder whose store cannot be used: the game boots on a store in
// memory with one warning, the store tools refuse with one line, and nothing on disk changes.
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2e::runGame;
using e2e::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// An SQLite file of some other program (plain rollback journal, so it is one file).
void writeDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int countLines(const std::string& text, const std::string& needle) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

// Runs the game from inside FOLDER, so a stray file created "here" lands where the test sees it.
e2e::RunResult runIn(const fs::path& folder, const std::vector<std::string>& args) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    e2e::RunResult r = runGame(args);
    fs::current_path(before);
    return r;
}

struct BadFolder {
    const char* name;
    // Makes the bad data folder under ROOT; returns the --data-dir value and sets *KEPT to the
    // file that must come through byte for byte.
    std::string (*make)(const fs::path& root, fs::path* kept);
};

// The store file of a data folder ROOT/data, made for the case to fill.
fs::path storeIn(const fs::path& root) {
    fs::create_directory(root / "data");
    return root / "data" / "store.db";
}

const BadFolder kBadFolders[] = {
    {"RandomBytes",
     [](const fs::path& root, fs::path* kept) {
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes)
             c = char(rng());
         writeFile(*kept = storeIn(root), bytes);
         return kept->parent_path().string();
     }},
    {"ForeignTables",
     [](const fs::path& root, fs::path* kept) {
         writeDatabase(*kept = storeIn(root), "CREATE TABLE scores (player TEXT, points INTEGER);"
                                              "INSERT INTO scores VALUES ('ann', 12);");
         return kept->parent_path().string();
     }},
    {"ForeignEntriesTable",
     [](const fs::path& root, fs::path* kept) {
         writeDatabase(*kept = storeIn(root), "CREATE TABLE entries (id INTEGER PRIMARY KEY, payload BLOB);"
                                              "INSERT INTO entries (payload) VALUES (x'00ff');");
         return kept->parent_path().string();
     }},
    {"FolderIsAFile",
     [](const fs::path& root, fs::path* kept) {
         writeFile(*kept = root / "data", "notes, not a folder\n");
         return kept->string();
     }},
    {"FolderCannotBeCreated",
     [](const fs::path& root, fs::path* kept) {
         writeFile(*kept = root / "file", "a file where a folder would have to be made\n");
         return (root / "file" / "housebound" / "data").string();
     }},
};

void PrintTo(const BadFolder& f, std::ostream* os) {
    *os << f.name;
}

class StoreFault : public ::testing::TestWithParam<BadFolder> {};

TEST_P(StoreFault, GameBootsInMemoryToolsRefuseAndNothingOnDiskChanges) {
    TempDir root, work;
    fs::path kept;
    const std::string dataDir = GetParam().make(root.path(), &kept);
    const std::string original = slurp(kept);
    ASSERT_FALSE(original.empty());
    const auto entriesBefore = std::distance(fs::directory_iterator(root.path()), fs::directory_iterator());

    const e2e::RunResult game = runIn(work.path(), {"--headless", "--frames", "30", "--data-dir", dataDir});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    EXPECT_EQ(countLines(game.err, "[warning] store " + dataDir + "/store.db: "), 1) << game.err;
    EXPECT_EQ(countLines(game.err, "progress will not be kept"), 1) << game.err;
    EXPECT_EQ(countLines(game.err, "[error]"), 0) << game.err;
    EXPECT_EQ(e2e::lastLoadedScene(game.err), "Boot") << game.err;
    EXPECT_EQ(countLines(game.err, "GameData saved to the store"), 1) << "the quit saves into memory";

    const std::vector<std::vector<std::string>> tools = {
        {"--store-dump", "--data-dir", dataDir}, {"--store-set", "GameData={}", "--data-dir", dataDir}};
    for (const auto& args : tools) {
        const e2e::RunResult r = runIn(work.path(), args);
        EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.rfind("housebound: store " + dataDir + "/store.db: ", 0), 0u)
            << args[0] << ": " << r.err;
    }

    EXPECT_TRUE(fs::is_empty(work.path())) << "a stray file was made in the working folder";
    EXPECT_FALSE(fs::exists(work.path() + "/:memory:"));
    EXPECT_TRUE(slurp(kept) == original) << "the damaged file must not be touched";
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), entriesBefore);
    if (fs::is_directory(kept.parent_path()) && kept.parent_path() != fs::path(root.path())) {
        EXPECT_EQ(std::distance(fs::directory_iterator(kept.parent_path()), fs::directory_iterator()), 1)
            << "no journal or log files beside the damaged store";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, StoreFault, ::testing::ValuesIn(kBadFolders),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
