#include "engine/app/application.h"

#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/scene/engine.h"
#include "engine/storage/kv_store.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace hb {
namespace {

// KeyValueStore::open for one path on a worker thread. The store and the error are the worker's
// until the join; after it they are the caller's, so the two threads never use the store at once.
class StoreOpening {
public:
    explicit StoreOpening(std::string path) : path_(std::move(path)) {
        try {
            worker_ = std::thread([this] { store_ = KeyValueStore::open(path_, &error_); });
        } catch (const std::system_error&) {
            // No thread to spare: take() opens the store on the caller's thread instead.
        }
    }
    ~StoreOpening() { join(); }
    StoreOpening(const StoreOpening&) = delete;
    StoreOpening& operator=(const StoreOpening&) = delete;

    const std::string& path() const { return path_; }
    // What KeyValueStore::open returned; waits for the worker if it is still going. Once only.
    std::unique_ptr<KeyValueStore> take(std::string* error) {
        if (!join()) store_ = KeyValueStore::open(path_, &error_);
        *error = std::move(error_);
        return std::move(store_);
    }

private:
    bool join() {
        if (!worker_.joinable()) return false;
        worker_.join();
        return true;
    }

    std::string path_;
    std::unique_ptr<KeyValueStore> store_;
    std::string error_;
    std::thread worker_;
};

struct AppState {
    int quality = 2;
    bool qualityPinned = false;
    int targetFps = -1;
    bool headless = false;
    std::string dataDir;
    std::vector<std::pair<int, std::function<void(int)>>> qualityListeners;
    int nextListener = 1;
    bool foreground = true;
    std::vector<std::pair<int, std::function<void(bool)>>> foregroundListeners;
    std::unique_ptr<KeyValueStore> store;
    // A StorePreparation's open of storePath(), until prefs() takes it or it is dropped.
    std::unique_ptr<StoreOpening> opening;
    uint64_t openingSerial = 0; // the number of the latest opening, 1 up
    std::mt19937_64 rng{0};
};

AppState& app() {
    static AppState s;
    return s;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/housebound";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/housebound";
    return ".housebound";
}

} // namespace

namespace Application {

void quit() {
    if (Engine* e = Engine::currentOrNull()) e->requestQuit();
}

bool openURL(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    if (!web || url.find_first_of(" \t\r\n\"'") != std::string_view::npos) {
        logWarning("Refused to open an address that is not a plain web address");
        return false;
    }
    const std::string shown = httpLogSafeUrl(std::string(url));
    if (app().headless) {
        logInfo("Open address (headless, not opened): {}", shown);
        return true;
    }
    // argv straight to the opener: no shell ever sees the address.
    std::string u(url);
    char prog[] = "xdg-open";
    char* argv[] = {prog, u.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        logWarning("Could not start xdg-open for {}", shown);
        return false;
    }
    // Reap the opener when it ends so no zombie stays behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    logInfo("Opened address {}", shown);
    return true;
}

int qualityLevel() {
    return app().quality;
}

void setQualityLevel(int level) {
    level = level < 0 ? 0 : (level > 2 ? 2 : level);
    app().quality = level;
    for (auto& [id, f] : app().qualityListeners)
        f(level);
}

void pinQualityLevel(int level) {
    app().qualityPinned = true;
    setQualityLevel(level);
}

bool qualityPinned() {
    return app().qualityPinned;
}

int addQualityListener(std::function<void(int)> f) {
    const int id = app().nextListener++;
    app().qualityListeners.emplace_back(id, std::move(f));
    return id;
}

int targetFrameRate() {
    return app().targetFps;
}
void setTargetFrameRate(int fps) {
    app().targetFps = fps <= 0 ? -1 : fps;
}
void notifyForeground(bool foreground) {
    if (app().foreground == foreground) return;
    app().foreground = foreground;
    // A copy: a listener may remove itself.
    auto listeners = app().foregroundListeners;
    for (auto& [id, f] : listeners)
        f(foreground);
}

bool inForeground() {
    return app().foreground;
}

int addForegroundListener(std::function<void(bool)> f) {
    const int id = app().nextListener++;
    app().foregroundListeners.emplace_back(id, std::move(f));
    return id;
}

void removeForegroundListener(int id) {
    std::erase_if(app().foregroundListeners, [id](const auto& l) { return l.first == id; });
}

bool isHeadless() {
    return app().headless;
}
void setHeadless(bool on) {
    app().headless = on;
}

const std::string& dataDir() {
    if (app().dataDir.empty()) app().dataDir = defaultDataDir();
    return app().dataDir;
}

void setDataDir(std::string dir) {
    closePrefs();
    app().dataDir = std::move(dir);
}

} // namespace Application

std::string Application::storePath() {
    return dataDir() + "/store.db";
}

KeyValueStore& prefs() {
    AppState& s = app();
    if (s.store) return *s.store;
    std::string err;
    if (s.opening) {
        // setDataDir and closePrefs drop an opening, so this one is for the folder of today.
        HB_ASSERT_MSG(s.opening->path() == Application::storePath(),
                      "a store opened ahead for another folder");
        s.store = s.opening->take(&err);
        s.opening.reset();
    } else {
        s.store = KeyValueStore::open(Application::storePath(), &err);
    }
    if (s.store) return *s.store;
    // The file stays as it is for the player (or a tool) to look at; the run still needs a
    // store, so it plays on one in memory.
    std::string memErr;
    s.store = KeyValueStore::openInMemory(&memErr);
    if (s.store) {
        logWarning("{}; the game runs on a store in memory and progress will not be kept", err);
    } else {
        logError("{}; nor can a store in memory start ({}), so nothing this run does is kept", err, memErr);
        s.store = std::make_unique<KeyValueStore>();
    }
    return *s.store;
}

void closePrefs() {
    app().opening.reset();
    app().store.reset();
}

StorePreparation::StorePreparation() {
    AppState& s = app();
    if (s.store || s.opening || !KeyValueStore::canChangeThreads()) return;
    s.opening = std::make_unique<StoreOpening>(Application::storePath());
    opening_ = ++s.openingSerial;
}

StorePreparation::~StorePreparation() {
    AppState& s = app();
    if (opening_ != 0 && opening_ == s.openingSerial) s.opening.reset();
}

namespace Random {
void seed(uint64_t s) {
    app().rng.seed(s);
}
std::mt19937_64& generator() {
    return app().rng;
}
int range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(app().rng() % uint64_t(int64_t(hi) - lo));
}
float range(float lo, float hi) {
    if (hi <= lo) return lo;
    return lo + (hi - lo) * value();
}
float value() {
    return float(double(app().rng() >> 11) * (1.0 / 9007199254740991.0));
}
} // namespace Random

} // namespace hb
