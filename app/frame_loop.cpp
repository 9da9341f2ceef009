#include "frame_loop.h"

#include "autoplay.h"

#include "core/game_manager.h"
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/render/renderer.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/engine.h"
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace hb {
namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}

// Scene names match the build list ignoring letter case.
bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// How the window's frames went, for the player's and the benchmark's eyes: the first second is
// left out (scene load, shader warm-up).
void logFrameTimes(std::vector<float> ms) {
    size_t skip = 0;
    for (float sum = 0; skip < ms.size() / 2 && sum < 1000.f; ++skip)
        sum += ms[skip];
    ms.erase(ms.begin(), ms.begin() + long(skip));
    std::sort(ms.begin(), ms.end());
    const float median = ms[ms.size() / 2], p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    logInfo(
        "Frames: median {:.1f} ms ({:.0f} a second), 95th percentile {:.1f} ms, over {} frames at quality {}",
        median, 1000.f / std::max(median, 0.01f), p95, ms.size(), Application::qualityLevel());
}

// How fast a headless run played the scene it ended in: the frames that began and ended in that
// scene, so the frames that loaded it (and the start of the process) are left out.
class PlayTimer {
public:
    void beginFrame(Engine& engine) {
        scene_ = engine.activeScene().name();
        wall0_ = std::chrono::steady_clock::now();
        cpu0_ = processCpuSeconds();
    }
    void endFrame(Engine& engine, double dt) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0_).count();
        const double cpu = processCpuSeconds() - cpu0_;
        if (engine.activeScene().name() != scene_) { // a scene change: start counting again
            played_ = {};
            return;
        }
        played_.scene = scene_;
        ++played_.frames;
        played_.gameSeconds += dt;
        played_.wall += wall;
        played_.cpu += cpu;
    }
    void report() const {
        if (played_.frames == 0) return;
        logInfo("Played {} frames of '{}' ({:.2f} s of game time) in {:.1f} ms wall, {:.1f} ms CPU: {:.0f}x "
                "real time",
                played_.frames, played_.scene, played_.gameSeconds, played_.wall * 1e3, played_.cpu * 1e3,
                played_.gameSeconds / std::max(played_.wall, 1e-9));
    }

private:
    static double processCpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    struct Played {
        std::string scene;
        long frames = 0;
        double gameSeconds = 0, wall = 0, cpu = 0;
    };
    Played played_;
    std::string scene_;
    std::chrono::steady_clock::time_point wall0_;
    double cpu0_ = 0;
};

// The command line's script, read and parsed before the run starts anything; PROBLEM (empty when
// the script is fine) is logged where it always was, after the engine's start.
struct ScriptCheck {
    std::string text;
    std::string problem;
};

ScriptCheck checkScript(const std::string& file) {
    ScriptCheck c;
    if (file.empty()) return c;
    std::ifstream in(file);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) { // not opened, or a read that failed part way
        c.problem = fmt::format("Scenario file '{}' cannot be read", file);
        return c;
    }
    c.text = ss.str();
    ScenarioRunner parsed; // the run's own runner is the engine's, made later
    if (!parsed.load(c.text, file))
        c.problem = "Scenario " + parsed.error();
    else if (parsed.finished()) // a script that asks nothing would pass without testing anything
        c.problem = fmt::format("Scenario file '{}' has no steps", file);
    return c;
}

} // namespace

int runGame(const Options& opts) {
    // The boot scene fetches the ad configuration within a few milliseconds of start: have
    // libcurl's set-up done beside the engine's own start instead of inside that fetch.
    HttpPreparation curlReady;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    Random::seed(opts.seed);

    std::string err;
    if (!loadBuildSettings(&err)) {
        logError("Content: {}", err);
        return 1;
    }
    const ScriptCheck script = checkScript(opts.script);
    // The boot scene's data manager reads the store as it wakes, after the engine's start, the
    // scene's load and the ad configuration's fetch: have a new store's waits on the disk done
    // beside those. Only for a run its command line and script let play, so that one they stop
    // makes no data folder.
    std::optional<StorePreparation> storeReady;
    if (script.problem.empty()) storeReady.emplace();

    Engine engine;
    Platform platform;
    const bool windowed = !opts.headless && platform.openWindow(opts, engine);
    if (!opts.headless && !windowed) logInfo("No display: running headless");
    if (opts.headless) Application::setHeadless(true);
    Application::setHeadless(!windowed);
    engine.headless = !windowed;
    platform.startSystems(engine, windowed);
    if (opts.quality >= 0) Application::pinQualityLevel(opts.quality);
    // A player's window gets a quality that suits the machine; scripted runs keep theirs so they
    // draw the same way each time.
    if (windowed) engine.module<Renderer>().setAutoQuality(opts.quality < 0 && opts.script.empty());

    ScenarioRunner* scenario = nullptr;
    if (!opts.script.empty()) {
        if (!script.problem.empty()) {
            logError("{}", script.problem);
            return 2;
        }
        scenario = &engine.module<ScenarioRunner>();
        scenario->load(script.text, opts.script); // accepted by checkScript
        scenario->setHooks(platform.scenarioHooks(engine));
    }

    Autoplay* autoplay = nullptr;
    if (!opts.autoplay.empty()) {
        AutoplayRequest req;
        parseAutoplay(opts.autoplay, req); // checked with the command line
        autoplay = &engine.module<Autoplay>();
        autoplay->configure(req, platform.scenarioHooks(engine));
    }

    const std::string boot = buildSettings().scenes.front();
    if (!engine.loadSceneImmediate(boot)) return 1;
    if (opts.level >= 0) {
        if (!GameManager::instance) {
            logError("--level: the boot scene has no GameManager");
            return 1;
        }
        GameManager::instance->ModeSelected = opts.levelMode;
        GameManager::instance->LevelSelected = opts.level;
    }
    if (!opts.scene.empty() && !engine.loadScene(opts.scene)) return 2;

    long frames = 0;
    double elapsed = 0;
    std::vector<float> frameMs; // windowed: wall time of each frame, for the closing summary
    auto frameStart = std::chrono::steady_clock::now();
    bool sceneFailed = false;
    const bool openEnded = opts.frames < 0 && opts.seconds < 0 && opts.script.empty() && !autoplay;
    auto nextFrame = std::chrono::steady_clock::now();
    PlayTimer playTimer;
    while (!engine.quitRequested() && !g_stop) {
        if (opts.frames >= 0 && frames >= opts.frames) break;
        if (opts.seconds >= 0 && elapsed >= opts.seconds - 1e-9) break;
        float dt = float(opts.dt);
        if (windowed) {
            if (!platform.pumpEvents(engine)) break; // window closed: the quit path below
            // Scripted runs keep the fixed frame time so they replay the same way in a window.
            const float real = platform.frameTime();
            if (opts.script.empty() && !autoplay && opts.frames < 0 && opts.seconds < 0) dt = real;
        }
        if (!windowed) playTimer.beginFrame(engine);
        engine.tick(dt);
        if (!windowed) playTimer.endFrame(engine, dt);
        if (windowed)
            platform.present();
        else if (openEnded) {
            // A headless run with no limit keeps to real time instead of spinning a core.
            nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(dt));
            std::this_thread::sleep_until(nextFrame);
        }
        ++frames;
        elapsed += dt;
        if (windowed) {
            const auto now = std::chrono::steady_clock::now();
            frameMs.push_back(std::chrono::duration<float, std::milli>(now - frameStart).count());
            frameStart = now;
        }
        // The requested scene replaces the boot scene at the end of the first frame; when its
        // file fails, the engine has said why and the run would only test the wrong scene.
        if (frames == 1 && !opts.scene.empty() && !sameName(engine.activeScene().name(), opts.scene)) {
            sceneFailed = true;
            break;
        }
        if (scenario && scenario->finished() && opts.frames < 0 && opts.seconds < 0) break;
        if (autoplay && autoplay->finished()) break;
    }
    engine.runQuitHooks();
    bool screenshotFailed = false;
    if (!opts.screenshot.empty()) {
        if (!windowed)
            logWarning("No screenshot written to '{}': a headless run renders nothing", opts.screenshot);
        else
            screenshotFailed = !platform.screenshot(opts.screenshot); // the renderer said why
    }
    logInfo("Run ended after {} frames", frames);
    if (!windowed) playTimer.report();
    if (frameMs.size() > 1) logFrameTimes(frameMs);
    if (scenario && scenario->failed()) {
        std::fprintf(stderr, "%s\n", scenario->error().c_str());
        return 1;
    }
    if (autoplay && !autoplay->finished()) {
        logError("Autoplay: the run ended before the level was decided");
        return 1;
    }
    if (autoplay && !autoplay->succeeded()) return 1;
    return sceneFailed || screenshotFailed ? 1 : 0;
}

} // namespace hb
