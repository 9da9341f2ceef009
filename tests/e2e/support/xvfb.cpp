/*
 * Starts an Xvfb server, learns its display number through a pipe and exports it to later child
 * processes; the destructor stops the server. Environment changes affect the whole test process.
 */
#include "support/xvfb.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

XvfbDisplay::XvfbDisplay(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "no pipe";
        return;
    }
    // -displayfd: Xvfb picks a free display and writes its number to the pipe.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                          screen, "-nolisten",  "tcp",      nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        close(fds[0]);
        close(fds[1]);
        reason_ = "Xvfb is not installed";
        return;
    }
    // The parent must drop its write end, or the read below would never see end of file if Xvfb
    // exits without reporting a number.
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        display_ += c;
    close(fds[0]);
    if (display_.empty()) {
        reason_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + display_;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting after the signal reaps the child, so no zombie remains.
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
}

} // namespace e2e
