// The real binary: command line, store tools and the headless run.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program could not be started or did not exit normally, so no expected
// exit code matches it. The text holds standard output and standard error together, in the order
// they reached the pipe.
struct RunResult {
    int code = -1;
    std::string out;
};

// Runs the game with ARGS (already shell-quoted by the caller's choice of safe words).
RunResult run(const std::string& args) {
    RunResult r;
    // The command goes through a shell, so spaces and special characters in the arguments split or
    // expand unless the caller quotes them. The redirection puts the log into the same pipe as the
    // output.
    const std::string cmd = std::string(HB_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // Reads until fread gives 0, at end of file. Only the n bytes just read are appended, since
    // the buffer has no terminating zero. The pipe is drained before pclose, because a child
    // blocked on a full pipe would never finish.
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    // Only a normal exit carries an exit status. An end by a signal becomes -1, which none of the
    // tests expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives a path that does not exist yet: leftovers are deleted and nothing is created, so a test
// that writes there first has to make the folder. The process id keeps test processes running side
// by side apart. Each caller removes the folder at its end, but a failed ASSERT would skip that.
fs::path freshDir(const char* tag) {
    fs::path d =
        fs::temp_directory_path() / (std::string("hb_e2e_") + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

// What a person sees besides the progress notes.
std::vector<std::string> problemLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    // An empty line also counts as a problem, because it does not start with the info tag.
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("[info]")) out.push_back(line);
    return out;
}

} // namespace

// The exact comparison with "{}" and a newline also shows that the dump logs nothing, since
// standard error is merged into the same text.
TEST(AppCli, StoreDumpOfANewFolderIsEmptyAndStoreSetRoundTrips) {
    const fs::path d = freshDir("store");
    RunResult a = run("--store-dump --data-dir " + d.string());
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, "{}\n");
    // The single quotes are for the shell: they keep the braces and double quotes of the JSON as
    // they are.
    EXPECT_EQ(run("--store-set 'GameData={\"Coins\":5}' --data-dir " + d.string()).code, 0);
    RunResult b = run("--store-dump --data-dir " + d.string());
    // The stored value is a text, not a nested object, so the dump escapes its quotes: {"Coins":5}
    // comes back as "{\"Coins\":5}".
    EXPECT_NE(b.out.find("\"GameData\":\"{\\\"Coins\\\":5}\""), std::string::npos) << b.out;
    // The mask leaves just the read, write and execute bits of owner, group and others. The store
    // must be readable and writable by its owner and closed to everybody else.
    EXPECT_EQ(fs::status(d / "store.db").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(d);
}

// Every bad value stops the program with one line naming the flag and the value: before the
// run for the command line itself, after the first frame for a scene whose file is broken.
TEST(AppCli, BadValuesAreOneLineAndANonZeroExit) {
    const e2e::TempDir d;
    const std::string folder = d.path();
    // A scenario holding nothing but a comment parses to zero steps, which the "has no steps" case
    // below relies on.
    const std::string empty = d.write("empty.scenario", "# nothing to do\n");
    const fs::path content = fs::path(folder) / "content";
    // One scene file is broken on purpose, so the whole content folder is copied first and the
    // real one stays untouched.
    fs::copy(HB_CONTENT_DIR, content, fs::copy_options::recursive);
    // The list and the outer object are never closed, so this is not valid JSON. The temporary
    // stream closes at the end of the statement, so the text is on disk before the game reads it.
    std::ofstream(content / "scenes/Gameplay.json", std::ios::trunc) << "{\"objects\": [{\"name\": 5}";

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string line;
    };
    // Most numbers sit just past a limit: level 0:20 follows 0:19, and 18446744073709551616 is
    // 2^64, one more than an unsigned 64-bit number can hold. Code 2 is a refused command line or
    // script, code 1 a scene that fails while loading.
    const std::vector<Case> cases = {
        {{"--nonsense"}, 2, "unknown option '--nonsense'"},
        {{"--frames"}, 2, "--frames needs a value"},
        {{"--scene", ""}, 2, "--scene needs a value"},
        {{"--frames", "x"}, 2, "--frames needs a whole number >= 0, not 'x'"},
        {{"--frames", "+5"}, 2, "not '+5'"},
        {{"--frames", "5 "}, 2, "not '5 '"},
        {{"--seconds", "-1"}, 2, "--seconds needs a number >= 0"},
        {{"--seconds", "nan"}, 2, "--seconds needs a number >= 0"},
        {{"--dt", "0"}, 2, "--dt needs a number of seconds"},
        {{"--dt", "1e-300"}, 2, "--dt needs a number of seconds"},
        {{"--dt", "2"}, 2, "--dt needs a number of seconds"},
        {{"--seed", "-3"}, 2, "--seed needs a whole number >= 0, not '-3'"},
        {{"--seed", " -1"}, 2, "--seed needs a whole number >= 0, not ' -1'"},
        {{"--seed", "18446744073709551616"}, 2, "--seed needs a whole number"},
        {{"--quality", "3"}, 2, "--quality needs 0, 1 or 2, not '3'"},
        {{"--quality", "high"}, 2, "--quality needs 0, 1 or 2"},
        {{"--level", "0:20"}, 2, "--level needs MODE:LEVEL, 0:0 to 0:19 or 1:0 to 1:4, not '0:20'"},
        {{"--level", "1:5"}, 2, "not '1:5'"},
        {{"--level", "2:0"}, 2, "not '2:0'"},
        {{"--level", "3"}, 2, "not '3'"},
        {{"--level", "0:1", "--scene", "MainMenu"}, 2, "--level plays in the Gameplay scene"},
        {{"--size", "12"}, 2, "--size needs WIDTHxHEIGHT"},
        {{"--size", "1280x720junk"}, 2, "not '1280x720junk'"},
        {{"--size", " 1280x720"}, 2, "--size needs WIDTHxHEIGHT"},
        {{"--size", "1280x 720"}, 2, "--size needs WIDTHxHEIGHT"},
        {{"--analytics", "file:///etc/passwd"}, 2, "--analytics needs an http or https address"},
        {{"--store-set", "novalue"}, 2, "--store-set needs KEY=TEXT"},
        {{"--store-set", "=text"}, 2, "--store-set needs KEY=TEXT"},
        {{"--script", folder}, 2, "--script needs a scenario file, not '" + folder + "'"},
        {{"--script", folder + "/missing.scenario"}, 2, "--script needs a scenario file"},
        {{"--script", empty}, 2, "has no steps"},
        {{"--screenshot", folder + "/no/shot.png"}, 2, "--screenshot needs a file in an existing folder"},
        {{"--screenshot", folder}, 2, "--screenshot needs a file in an existing folder"},
        {{"--scene", "NoSuchScene"}, 2, "Scene 'NoSuchScene' is not in the build list"},
        {{"--content", content.string(), "--scene", "Gameplay"}, 1, "Scene 'Gameplay' failed to load"},
    };
    for (const Case& c : cases) {
        // The case's own arguments come last, so a flag without its value, such as a bare
        // --frames, really is at the end of the line. The five frames given first keep a run short
        // if a bad value were accepted.
        std::vector<std::string> args = {"--headless", "--data-dir", folder + "/data", "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const e2e::RunResult r = e2e::runGame(args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        const std::vector<std::string> lines = problemLines(r.out + r.err);
        // This has to be an ASSERT: the next line reads lines[0], which does not exist when the
        // run printed no problem. It ends the test, so the cases after a failing one are not
        // tried.
        ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

// The store is opened ahead only once the run is sure to play: a run that its command line or
// its script stops leaves the data folder as it found it (here: not there at all).
TEST(AppCli, ARunStoppedBeforeItPlaysMakesNoDataFolder) {
    const e2e::TempDir d;
    const std::string empty = d.write("empty.scenario", "# nothing to do\n");
    // A step without its arguments, so this script is stopped while it is read rather than for
    // being empty.
    const std::string broken = d.write("broken.scenario", "hold-axis\n");
    const fs::path data = fs::path(d.path()) / "data";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--nonsense"}, {"--script", empty}, {"--script", broken}}) {
        SCOPED_TRACE(::testing::PrintToString(extra));
        std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--frames", "5"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(e2e::runGame(args).exitCode, 2);
        // All three rounds share this path, so a folder made by one round would fail the later
        // rounds too.
        EXPECT_FALSE(fs::exists(data));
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
    // freshDir only names the folder, and an output stream does not create missing folders.
    fs::create_directories(d);
    std::ofstream(d / "s.scenario") << "wait-frames 3\nexpect-scene NoSuchScene\n";
    RunResult r = run("--headless --data-dir " + d.string() + " --script " + (d / "s.scenario").string());
    EXPECT_EQ(r.code, 1) << r.out;
    // The failing step is on the second line of the script, and the message names it as file:line.
    EXPECT_NE(r.out.find("s.scenario:2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("expected scene NoSuchScene, actual Boot"), std::string::npos) << r.out;
    fs::remove_all(d);
}
