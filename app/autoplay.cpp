#include "autoplay.h"

#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/engine.h"
#include "engine/ui/widgets.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/time_handler.h"
#include "gameplay/ui_manager.h"
#include "player/movement_controller.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hb {
namespace {

constexpr int kJumpKey = 32, kRunKey = 304;    // space, left shift
constexpr double kTapEvery = 0.3;              // seconds between taps, as a thumb would
constexpr double kRepathEvery = 0.5;           // seconds between path queries
constexpr double kStuckWindow = 0.6;           // seconds of no progress before a jump
constexpr float kStuckDistance = 0.15f;        // metres covered in that window that count as stuck
constexpr float kCornerReached = 0.35f;        // metres from a path corner that count as there
constexpr float kDropNear = 1.5f;              // metres from the marker where a carried thing goes down
constexpr float kRunWhenOpponentWithin = 6.0f; // metres
constexpr double kTaskPatience = 45.0;         // seconds on one task before the bot gives up
constexpr double kStartPatience = 60.0;        // seconds for the level to come alive
constexpr float kPokeRadius = 2.5f;            // metres from the marker within which it pokes about
constexpr double kPokeAfter = 1.0;             // seconds at the marker before poking about
constexpr double kPokeLeg = 0.9;               // seconds out, then as long back
constexpr double kPokeJumpAt = 0.3;            // seconds into a leg out when it hops

const char* const kSkip = "HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn";
const char* const kInteract = "PlayerCanvas/Controls/InteractButton";
const char* const kDrop = "PlayerCanvas/Controls/DropButton";
const char* const kStamina = "PlayerCanvas/Controls/StaminaBar/Fill";

bool shown(const char* path) {
    SceneObject* o = Engine::current().findByPath(path);
    return o && o->activeInHierarchy();
}
bool shown(const Ref<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// JSON string body: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else
            out += c;
    }
    return out + "\"";
}

std::string fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

} // namespace

bool parseAutoplay(const std::string& text, AutoplayRequest& out) {
    if (text == "all") {
        out.all = true;
        return true;
    }
    std::vector<std::string> parts;
    std::stringstream ss(text);
    for (std::string p; std::getline(ss, p, ':');)
        parts.push_back(p);
    if (parts.size() < 2 || parts.size() > 3) return false;
    auto number = [](const std::string& s, int& n) {
        if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        n = std::stoi(s);
        return true;
    };
    if (!number(parts[0], out.mode) || !number(parts[1], out.level)) return false;
    if (!((out.mode == 0 && out.level <= 19) || (out.mode == 1 && out.level <= 4))) return false;
    if (parts.size() == 3) {
        if (parts[2] == "win")
            out.play = AutoplayMode::Win;
        else if (parts[2] == "careless")
            out.play = AutoplayMode::Careless;
        else if (parts[2] == "idle")
            out.play = AutoplayMode::Idle;
        else
            return false;
    }
    return true;
}

const char* autoplayModeName(AutoplayMode m) {
    switch (m) {
    case AutoplayMode::Win:
        return "win";
    case AutoplayMode::Careless:
        return "careless";
    case AutoplayMode::Idle:
        return "idle";
    }
    return "win";
}

void Autoplay::configure(AutoplayRequest req, ScenarioHooks input) {
    req_ = req;
    in_ = std::move(input);
}

bool Autoplay::succeeded() const {
    switch (req_.play) {
    case AutoplayMode::Win:
        return outcome_ == "won";
    case AutoplayMode::Careless:
        return outcome_ == "caught";
    case AutoplayMode::Idle:
        return outcome_ == "timeout";
    }
    return false;
}

void Autoplay::releaseAxes() {
    in_.setAxis("Horizontal", 0);
    in_.setAxis("Vertical", 0);
    if (running_) in_.holdKey(kRunKey, false);
    running_ = false;
}

void Autoplay::finish(const std::string& outcome) {
    releaseAxes();
    outcome_ = outcome;
    done_ = true;
    std::string line = "{\"level\":\"" + std::to_string(req_.mode) + ":" + std::to_string(req_.level) +
                       "\",\"mode\":\"" + autoplayModeName(req_.play) + "\",\"outcome\":\"" + outcome + "\"";
    GameplayHandler* g = GameplayHandler::instance.get();
    Levels* lv = g ? g->levelAt(req_.mode, req_.level) : nullptr;
    if (outcome == "stalled" && g) {
        const int t = g->CurrentCheckPoint;
        const bool named = lv && t >= 0 && size_t(t) < lv->TasksDescription.size();
        line += ",\"task\":" + std::to_string(t) +
                ",\"taskText\":" + quoted(named ? lv->TasksDescription[size_t(t)] : std::string());
    }
    line += ",\"time\":" + fixed(clock_) + ",\"timeLimit\":" + fixed(timeLimit_) +
            ",\"distance\":" + fixed(distance_) +
            ",\"catches\":" + std::to_string(outcome == "caught" ? 1 : 0) +
            ",\"stamina\":" + fixed(staminaUsed_) + "}";
    report_ = line;
    std::printf("%s\n", report_.c_str());
    std::fflush(stdout);
    Engine::current().requestQuit();
}

// Pushes the stick so PLAYER walks along the world direction DIR: split into the camera's forward
// and right, which the movement controller turns back into that heading.
void Autoplay::pushStick(SceneObject& player, const Vec3& dir) {
    float camYaw = 0;
    if (auto* mc = player.getComponent<MovementController>(); mc && mc->PlayerCamera)
        camYaw = mc->PlayerCamera->transform().eulerAngles().y;
    const Vec3 fwd = quatFromEuler({0, camYaw, 0}) * Vec3(0, 0, 1);
    const Vec3 right = quatFromEuler({0, camYaw + 90, 0}) * Vec3(0, 0, 1);
    in_.setAxis("Vertical", glm::dot(dir, fwd));
    in_.setAxis("Horizontal", glm::dot(dir, right));
}

// Heads for TARGET along the navmesh: the next corner of the path, turned into stick axes
// relative to the camera's yaw (the stick's forward is where the camera looks).
void Autoplay::steer(const Vec3& target, float) {
    GameplayHandler* g = GameplayHandler::instance.get();
    SceneObject* player = g ? g->CurrentPlayer.get() : nullptr;
    if (!player) return;
    const Vec3 pos = player->transform.position();
    if (sinceStart_ - lastPath_ >= kRepathEvery) {
        lastPath_ = sinceStart_;
        std::vector<Vec3> corners;
        const NavStatus st = Engine::current().module<NavSystem>().calculatePath(pos, target, corners);
        path_.clear();
        if (st == NavStatus::Ok || st == NavStatus::PartialPath) path_ = corners;
        if (path_.empty()) path_.push_back(target); // no mesh: straight at it
        corner_ = 0;
    }
    while (corner_ + 1 < path_.size() && glm::length(flat(path_[corner_] - pos)) < kCornerReached)
        ++corner_;
    Vec3 aim = corner_ < path_.size() ? path_[corner_] : target;
    Vec3 d = flat(aim - pos);
    if (glm::length(d) < 0.05f) d = flat(target - pos);
    if (glm::length(d) < 0.05f) {
        in_.setAxis("Horizontal", 0);
        in_.setAxis("Vertical", 0);
        return;
    }
    pushStick(*player, glm::normalize(d));

    // Stuck against something low while the stick is pushed: hop.
    if (sinceStart_ - stuckCheck_ >= kStuckWindow) {
        if (glm::length(flat(pos - stuckFrom_)) < kStuckDistance && sinceStart_ - lastJump_ > 1.0) {
            in_.pressKey(kJumpKey);
            lastJump_ = sinceStart_;
            lastPath_ = -10; // and look for a way round from where it lands
        }
        stuckFrom_ = pos;
        stuckCheck_ = sinceStart_;
    }
}

// At the marker with nothing happening, a player pokes about: out from the marker in each of
// eight headings in turn (hopping on the way, onto whatever is there) and back again.
void Autoplay::poke(const Vec3& marker, double t, float dt) {
    const int leg = int(t / kPokeLeg);
    const double into = t - leg * kPokeLeg;
    if (leg % 2 == 1) {
        steer(marker, 0);
        return;
    }
    const float heading = float((leg / 2) % 8) * 45.0f;
    const Vec3 d = quatFromEuler({0, heading, 0}) * Vec3(0, 0, 1);
    GameplayHandler* g = GameplayHandler::instance.get();
    SceneObject* player = g ? g->CurrentPlayer.get() : nullptr;
    if (!player) return;
    lastPath_ = -10; // the way back is a new path
    pushStick(*player, d);
    if (into < kPokeJumpAt && into + dt >= kPokeJumpAt) in_.pressKey(kJumpKey);
}

// The buttons a player taps when they come up: interact always, drop near the marker, and the
// level's own buttons (fridge, trap, press ...) while they are shown.
void Autoplay::pressShownButtons(float distanceToTarget) {
    if (sinceStart_ - lastTap_ < kTapEvery) return;
    Engine& e = Engine::current();
    auto tapPath = [&](const char* path) {
        SceneObject* o = e.findByPath(path);
        if (!o || !o->activeInHierarchy()) return false;
        lastTap_ = sinceStart_;
        return in_.tap(*o);
    };
    if (tapPath(kInteract)) return;
    if (distanceToTarget < kDropNear && tapPath(kDrop)) return;
    GameplayHandler* g = GameplayHandler::instance.get();
    Levels* lv = g ? g->level() : nullptr;
    if (!lv || !lv->LevelHandler) return;
    SceneObject* buttons = lv->LevelHandler->find("LevelButtons");
    if (!buttons || !buttons->activeInHierarchy()) return;
    for (const auto& b : buttons->children())
        if (b->activeInHierarchy()) {
            lastTap_ = sinceStart_;
            in_.tap(*b);
            return;
        }
}

void Autoplay::beginFrame(float dt) {
    if (done_ || !in_.tap) return;
    sinceStart_ += dt;
    Engine& e = Engine::current();
    GameplayHandler* g = GameplayHandler::instance.get();
    UIManager* ui = UIManager::instance.get();
    if (!g || !ui || e.activeScene().name() != "Gameplay") {
        if (sinceStart_ > kStartPatience) finish("stalled");
        return;
    }
    // The objective card comes first; a player skips it.
    if (shown(kSkip) && sinceStart_ - lastTap_ >= kTapEvery) {
        if (SceneObject* skip = e.findByPath(kSkip)) in_.tap(*skip);
        lastTap_ = sinceStart_;
        started_ = true;
        return;
    }
    if (!started_) {
        if (sinceStart_ > kStartPatience) finish("stalled");
        return;
    }
    clock_ += dt;
    if (Levels* lv = g->level()) timeLimit_ = lv->Time;

    if (shown(ui->LevelCompletePanel)) return finish("won");
    if (shown(ui->WatchVideoPanel)) timedOut_ = true;
    if (timedOut_) return finish(req_.play == AutoplayMode::Win ? "stalled" : "timeout");
    if (shown(ui->LevelFailed)) return finish("caught");

    SceneObject* player = g->CurrentPlayer.get();
    if (!player) return;
    const Vec3 pos = player->transform.position();
    if (havePos_) distance_ += glm::length(flat(pos - lastPos_));
    lastPos_ = pos;
    havePos_ = true;
    if (auto* fill = e.findByPath(kStamina)) {
        if (auto* img = fill->getComponent<Image>()) {
            const float s = img->fillAmount();
            if (lastStamina_ >= 0 && s < lastStamina_) staminaUsed_ += lastStamina_ - s;
            lastStamina_ = s;
        }
    }
    if (req_.play == AutoplayMode::Idle) return;

    SceneObject* enemy = g->CurrentEnemyAi.get();
    const bool enemyShown = enemy && enemy->activeInHierarchy();
    if (req_.play == AutoplayMode::Careless) {
        if (enemyShown) steer(enemy->transform.position(), dt);
        return;
    }

    if (g->CurrentCheckPoint != task_) {
        task_ = g->CurrentCheckPoint;
        taskSince_ = clock_;
        arrivedAt_ = -1;
        lastPath_ = -10;
    }
    if (clock_ - taskSince_ > kTaskPatience) return finish("stalled");
    Levels* lv = g->level();
    if (!lv || task_ < 0 || size_t(task_) >= lv->DestinationTarget.size() ||
        !lv->DestinationTarget[size_t(task_)]) {
        pressShownButtons(0);
        return;
    }
    const Vec3 target = lv->DestinationTarget[size_t(task_)]->transform.position();
    const bool near =
        enemyShown && glm::length(flat(enemy->transform.position() - pos)) < kRunWhenOpponentWithin;
    if (near != running_) in_.holdKey(kRunKey, near);
    running_ = near;
    const float toMarker = glm::length(flat(target - pos));
    if (toMarker > kPokeRadius)
        arrivedAt_ = -1;
    else if (arrivedAt_ < 0 && toMarker < kCornerReached)
        arrivedAt_ = clock_;
    if (arrivedAt_ >= 0 && clock_ - arrivedAt_ > kPokeAfter)
        poke(target, clock_ - arrivedAt_ - kPokeAfter, dt);
    else
        steer(target, dt);
    pressShownButtons(glm::length(flat(target - pos)));
}

namespace {

// Runs ARGS[0] with ARGS (no shell sees them, so any folder name is safe), its standard output
// into OUT and its errors to /dev/null. The exit status, or -1 when it could not run.
int runChild(const std::vector<std::string>& args, std::string& out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        logError("autoplay: cannot start {}", args[0]);
        return -1;
    }
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int runAutoplayAll(const std::string& exe, uint64_t seed, const std::string& dataDirIn) {
    // The runs share one store and navmesh cache; without a folder of its own, a temporary one.
    std::string dataDir = dataDirIn, made;
    if (dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "housebound-autoplay-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dataDir = made = tmpl;
    }
    static const AutoplayMode kModes[] = {AutoplayMode::Win, AutoplayMode::Careless, AutoplayMode::Idle};
    int failures = 0;
    std::printf("%-6s %-9s %-8s %8s %8s  %s\n", "level", "mode", "outcome", "time", "limit", "report");
    for (int mode = 0; mode <= 1; ++mode)
        for (int level = 0; level <= (mode == 0 ? 19 : 4); ++level)
            for (AutoplayMode m : kModes) {
                const std::string request =
                    std::to_string(mode) + ":" + std::to_string(level) + ":" + autoplayModeName(m);
                std::vector<std::string> args = {exe,          "--headless", "--seed", std::to_string(seed),
                                                 "--autoplay", request};
                if (!dataDir.empty()) args.insert(args.end(), {"--data-dir", dataDir});
                std::string out;
                if (runChild(args, out) != 0) ++failures;
                const size_t start = out.rfind("{\"level\"");
                const std::string line =
                    start == std::string::npos ? "" : out.substr(start, out.find('\n', start) - start);
                auto field = [&](const std::string& key) {
                    const size_t k = line.find("\"" + key + "\":");
                    if (k == std::string::npos) return std::string("-");
                    size_t v = k + key.size() + 3;
                    if (line[v] == '"') ++v;
                    return line.substr(v, line.find_first_of(",\"}", v) - v);
                };
                std::printf("%-6s %-9s %-8s %8s %8s  %s\n",
                            (std::to_string(mode) + ":" + std::to_string(level)).c_str(), autoplayModeName(m),
                            line.empty() ? "no-report" : field("outcome").c_str(), field("time").c_str(),
                            field("timeLimit").c_str(), line.c_str());
                std::fflush(stdout);
            }
    if (!made.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    std::printf("%d of 75 runs did not end the way their mode plays for\n", failures);
    return failures == 0 ? 0 : 1;
}

} // namespace hb
