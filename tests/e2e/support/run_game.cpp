/*
 * Starts the game as a child process with its output sent to two files in a temporary folder,
 * waits for it to end and reads both files back. Files rather than pipes mean that a child with
 * much output cannot block on a full pipe while the parent waits.
 */
#include "support/run_game.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hb-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself; on failure path_ stays empty.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p) << text;
    return p;
}

RunResult runGame(const std::vector<std::string>& args) {
    TempDir io;
    const std::string outPath = io.path() + "/out", errPath = io.path() + "/err";
    std::vector<std::string> argv{HB_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers borrow the strings in argv, which must stay unchanged until execv.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the forked child without running the test process's exit handlers or flushing
        // its copied buffers.
        if (o < 0 || e < 0) _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

std::string lastLoadedScene(const std::string& log) {
    const std::string marker = "Loaded scene '";
    const size_t at = log.rfind(marker);
    if (at == std::string::npos) return "";
    const size_t from = at + marker.size();
    return log.substr(from, log.find('\'', from) - from);
}

} // namespace e2e
