// A private Xvfb display for tests that open the game's window (Mesa llvmpipe). The display
// is exported as DISPLAY for child processes; empty reason() means it is up.
#pragma once

#include <string>
#include <sys/types.h>

namespace e2e {

class XvfbDisplay {
public:
    explicit XvfbDisplay(const char* screen = "1280x720x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    const std::string& reason() const { return reason_; } // why it is not up
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_, reason_;
};

} // namespace e2e
