// The real binary's headless start: the loader's own report of what it opened.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs a one-frame headless game with the loader listing every library it maps (LD_DEBUG=files)
// and returns what it printed.
std::string loaderReportOfAHeadlessFrame(const std::string& dataDir, int& exitCode) {
    const std::string cmd =
        "LD_DEBUG=files " + std::string(HB_BINARY) + " --headless --data-dir " + dataDir + " --frames 1 2>&1";
    std::string out;
    exitCode = -1;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    const int status = pclose(p);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace

// SDL and everything it pulls in (sound servers, X11, Wayland), and a GL library or loader, cost
// start-up time on every run; a run without a window, sound device or controller has no use for
// them.
TEST(HeadlessStart, NeverMapsTheSdlOrAGlLibrary) {
    e2e::TempDir data;
    int code = -1;
    const std::string report = loaderReportOfAHeadlessFrame(data.path(), code);
    EXPECT_EQ(code, 0);
    ASSERT_NE(report.find("file=libc.so.6"), std::string::npos) << "the loader did not report:\n" << report;
    for (const char* library : {"libSDL2", "libGL", "libEGL", "libepoxy"})
        EXPECT_EQ(report.find(library), std::string::npos) << library << " was mapped:\n" << report;
}
