// Runs the real game binary (argv, no shell) with a fresh data folder and captures its output.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1; // -1: did not exit normally
    std::string out;   // standard output
    std::string err;   // standard error (the log)
};

RunResult runGame(const std::vector<std::string>& args);

// A new empty folder under the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes TEXT to NAME inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// The last scene the log says was loaded ("" when none).
std::string lastLoadedScene(const std::string& log);

} // namespace e2e
