// The real binary: command line, store tools and the headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int code = -1;
    std::string out;
};

// Runs the game with ARGS (already shell-quoted by the caller's choice of safe words).
RunResult run(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string(HB_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

fs::path freshDir(const char* tag) {
    fs::path d =
        fs::temp_directory_path() / (std::string("hb_e2e_") + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

} // namespace

TEST(AppCli, StoreDumpOfANewFolderIsEmptyAndStoreSetRoundTrips) {
    const fs::path d = freshDir("store");
    RunResult a = run("--store-dump --data-dir " + d.string());
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, "{}\n");
    EXPECT_EQ(run("--store-set 'GameData={\"Coins\":5}' --data-dir " + d.string()).code, 0);
    RunResult b = run("--store-dump --data-dir " + d.string());
    EXPECT_NE(b.out.find("\"GameData\":\"{\\\"Coins\\\":5}\""), std::string::npos) << b.out;
    EXPECT_EQ(fs::status(d / "store.db").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(d);
}

TEST(AppCli, BadFlagsAreOneLineAndExitTwo) {
    for (const char* args : {"--frames x", "--seconds -1", "--dt 0", "--nonsense", "--seed -3",
                             "--store-set novalue", "--size 12"}) {
        RunResult r = run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    }
}

TEST(AppCli, HeadlessRunOfTheBootSceneExitsCleanly) {
    const fs::path d = freshDir("boot");
    RunResult r = run("--headless --frames 600 --data-dir " + d.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Loaded scene 'Boot'"), std::string::npos) << r.out;
    fs::remove_all(d);
}

TEST(AppCli, FailedScenarioNamesItsStepAndExitsOne) {
    const fs::path d = freshDir("scn");
    fs::create_directories(d);
    std::ofstream(d / "s.scenario") << "wait-frames 3\nexpect-scene NoSuchScene\n";
    RunResult r = run("--headless --data-dir " + d.string() + " --script " + (d / "s.scenario").string());
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("s.scenario:2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("expected scene NoSuchScene, actual Boot"), std::string::npos) << r.out;
    fs::remove_all(d);
}
