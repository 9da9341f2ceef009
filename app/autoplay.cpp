#include "autoplay.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/engine.h"
#include "engine/ui/widgets.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/time_handler.h"
#include "gameplay/ui_manager.h"
#include "opponent/field_of_view.h"
#include "player/movement_controller.h"

#include <algorithm>
#include <cctype>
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
constexpr double kPokeCycle = 16 * kPokeLeg;   // eight headings out and back
constexpr double kThingsFor = 9.0;             // seconds spent on the named things before poking
constexpr double kThingPatience = 4.0;         // seconds on one thing on the way to the last
constexpr float kStraightWithin = 5.0f;        // metres: off the mesh, head straight at a thing this near
constexpr float kClimbJumpWithin = 1.0f;       // metres from a thing to climb when it hops
constexpr float kPushJumpWithin = 1.6f;        // metres from a raised thing when it hops at it
constexpr float kRaised = 0.3f;                // metres above the feet that need a hop
constexpr float kChasedVelocity = 0.9f;        // the opponent's run animation: it is after the player
constexpr double kConeWaitMax = 2.5;           // seconds it holds back from a cone before going anyway
constexpr float kConeLookAhead = 1.0f;         // metres ahead it checks for the cone
constexpr float kEvadeWithin = 7.0f;           // idle: metres at which it steps out of the way
constexpr float kEvadeLeg = 4.0f;              // idle: metres of each step out of the way
constexpr float kEscapeWithin = 4.5f;          // win: metres at which a chase ahead is run from
constexpr double kEscapeFor = 3.0;             // win: seconds at most it runs off before going on
constexpr double kRetakeWait = 1.2, kRetakeLeg = 0.7; // seconds before, and of each step of, a retake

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
    trace_ = std::getenv("HOUSEBOUND_AUTOPLAY_TRACE") != nullptr;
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
            ",\"distance\":" + fixed(distance_) + ",\"seen\":" + std::to_string(seen_) +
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
// relative to the camera's yaw (the stick's forward is where the camera looks). A target off the
// mesh (in the pool, up on a table) is walked at straight once it is near.
void Autoplay::steer(const Vec3& target, bool straightNear) {
    GameplayHandler* g = GameplayHandler::instance.get();
    SceneObject* player = g ? g->CurrentPlayer.get() : nullptr;
    if (!player) return;
    const Vec3 pos = player->transform.position();
    if (sinceStart_ < sideUntil_) {
        // Aside first, then on past whatever it was stuck on before the next path.
        pushStick(*player, sinceStart_ < sideUntil_ - sideLeg_ ? sideDir_ : sideOn_);
        lastPath_ = -10;
        stuckFrom_ = pos;
        stuckCheck_ = sinceStart_;
        return;
    }
    if (sinceStart_ - lastPath_ >= kRepathEvery) {
        lastPath_ = sinceStart_;
        std::vector<Vec3> corners;
        const NavStatus st = Engine::current().module<NavSystem>().calculatePath(pos, target, corners);
        path_.clear();
        if (st == NavStatus::Ok || st == NavStatus::PartialPath) path_ = corners;
        pathReaches_ = !path_.empty() && glm::length(flat(path_.back() - target)) < 0.8f;
        if (path_.empty()) path_.push_back(target); // no mesh: straight at it
        corner_ = 0;
        if (trace_ && std::getenv("HOUSEBOUND_AUTOPLAY_TRACE_PATH")) {
            std::string cs;
            for (const Vec3& c : path_)
                cs += fmt::format(" ({:.2f},{:.2f},{:.2f})", c.x, c.y, c.z);
            logInfo("autoplay path from ({:.2f},{:.2f},{:.2f}):{}", pos.x, pos.y, pos.z, cs);
        }
    }
    while (corner_ + 1 < path_.size() && glm::length(flat(path_[corner_] - pos)) < kCornerReached)
        ++corner_;
    Vec3 aim = corner_ < path_.size() ? path_[corner_] : target;
    if (straightNear && !pathReaches_ && glm::length(flat(target - pos)) < kStraightWithin) aim = target;
    Vec3 d = flat(aim - pos);
    if (glm::length(d) < 0.05f) d = flat(target - pos);
    if (glm::length(d) < 0.05f) {
        in_.setAxis("Horizontal", 0);
        in_.setAxis("Vertical", 0);
        return;
    }
    d = glm::normalize(d);
    pushStick(*player, d);

    // Stuck while the stick is pushed: a hop, then a step to the left, to the right, and back;
    // stuck again in the same place, the steps grow, to get round something bigger.
    if (sinceStart_ - stuckCheck_ >= kStuckWindow) {
        if (glm::length(flat(pos - stuckFrom_)) < kStuckDistance) {
            stuckCount_ = glm::length(flat(pos - stuckAt_)) < 1.5f ? stuckCount_ + 1 : 0;
            stuckAt_ = pos;
            const int step = stuckCount_ % 4;
            const double leg = kStuckWindow * std::min(1 + stuckCount_ / 4, 3);
            if (step == 0 && sinceStart_ - lastJump_ > 1.0) {
                in_.pressKey(kJumpKey);
                lastJump_ = sinceStart_;
            } else if (step > 0) {
                const Vec3 left(-d.z, 0, d.x);
                sideDir_ = step == 1 ? left : step == 2 ? -left : -d;
                sideOn_ = step == 3 ? -left : d;
                sideLeg_ = leg;
                sideUntil_ = sinceStart_ + 2 * leg;
            }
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
        steer(marker, false);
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
    if (tapPath(kInteract)) {
        interactAt_ = clock_;
        return;
    }
    if (distanceToTarget < kDropNear && tapPath(kDrop)) {
        dropAt_ = clock_;
        if (GameplayHandler* g = GameplayHandler::instance.get(); g && g->CurrentPlayer)
            dropPos_ = g->CurrentPlayer->transform.position();
        return;
    }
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

namespace {

// The words of an objective, lower case, punctuation gone.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            out.back() += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!out.back().empty())
            out.emplace_back();
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// The last word of a name written in capitals ("BirthdayCake" -> "cake", "Gem2" -> "gem").
std::string nounOf(const std::string& name) {
    size_t start = 0;
    for (size_t i = 1; i < name.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(name[i])) &&
            std::islower(static_cast<unsigned char>(name[i - 1])))
            start = i;
    std::string noun;
    for (size_t i = start; i < name.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i])))
            noun += char(std::tolower(static_cast<unsigned char>(name[i])));
    return noun;
}

// Inside the cone as it is drawn: the fan from the opponent's feet through the ends of its rays.
bool insideCone(const fieldOfView& fov, const Vec3& origin, const Vec3& p) {
    auto cross = [](const Vec3& a, const Vec3& b, const Vec3& c) {
        return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    };
    for (size_t i = 0; i + 1 < fov.viewPoints.size(); ++i) {
        const Vec3 &b = fov.viewPoints[i], &c = fov.viewPoints[i + 1];
        const float d1 = cross(origin, b, p), d2 = cross(b, c, p), d3 = cross(c, origin, p);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// A spot out of the opponent's way: a short walk off the line it looks along and away from it,
// by a way that never passes near it. False when there is none.
bool escapeSpot(const Vec3& pos, SceneObject& enemy, Vec3& out) {
    const Vec3 ep = flat(enemy.transform.position());
    const Vec3 fwd = flat(enemy.transform.rotation() * Vec3(0, 0, 1));
    float best = 0;
    NavSystem& nav = Engine::current().module<NavSystem>();
    for (int h = 0; h < 16; ++h)
        for (float leg : {kEvadeLeg, kEvadeLeg * 1.6f}) {
            const Vec3 d = quatFromEuler({0, float(h) * 22.5f, 0}) * Vec3(0, 0, 1);
            Vec3 spot;
            if (!nav.samplePosition(pos + d * leg, 1.0f, spot)) continue;
            std::vector<Vec3> corners;
            if (nav.calculatePath(pos, spot, corners) != NavStatus::Ok || corners.empty()) continue;
            if (glm::length(flat(corners.back() - spot)) > 0.5f) continue;
            // Never past the opponent: every stretch of the way keeps clear of it.
            bool clear = true;
            float length = 0;
            for (size_t i = 0; i + 1 < corners.size() && clear; ++i) {
                const Vec3 a = flat(corners[i]), b = flat(corners[i + 1]);
                const float stretch = glm::length(b - a);
                length += stretch;
                for (float f = 0; f <= stretch + 0.01f && clear; f += 0.5f)
                    if (glm::length(glm::mix(a, b, f / std::max(stretch, 0.01f)) - ep) < 2.0f) clear = false;
            }
            if (!clear || length > 2.0f * leg + 1.0f) continue; // past it, or the long way round
            // Out of its way: off the line it looks along, and away from it.
            const Vec3 rel = flat(spot) - ep;
            const float ahead = glm::dot(rel, fwd);
            const float aside = glm::length(rel - fwd * ahead);
            const float score = (ahead > 0 ? aside : aside + 2.0f) + 0.3f * glm::length(rel);
            if (score > best) best = score, out = spot;
        }
    return best > 0;
}

} // namespace

// The things on show that the objective names, in the order it names them: what a player looks
// for once the guide arrow has brought them there and nothing happens.
void Autoplay::findNamedThings() {
    things_.clear();
    thing_ = 0;
    GameplayHandler* g = GameplayHandler::instance.get();
    Levels* lv = g ? g->level() : nullptr;
    if (!lv || !lv->LevelHandler || task_ < 0 || size_t(task_) >= lv->TasksDescription.size()) return;
    const std::vector<std::string> words = wordsOf(lv->TasksDescription[size_t(task_)]);
    static const char* const kNotThings[] = {"zone",    "hint",  "burst",  "ring",
                                             "buttons", "group", "marker", "sparkle"};
    std::vector<std::pair<size_t, Ref<SceneObject>>> found;
    auto consider = [&](SceneObject& o) {
        const std::string noun = nounOf(o.name);
        if (noun.size() < 3 ||
            std::find(std::begin(kNotThings), std::end(kNotThings), noun) != std::end(kNotThings))
            return;
        for (size_t w = 0; w < words.size(); ++w)
            if (words[w] == noun || words[w] == noun + "s") {
                found.emplace_back(w, Ref<SceneObject>(&o));
                return;
            }
    };
    for (const auto& c : lv->LevelHandler->children()) {
        consider(*c);
        for (const auto& cc : c->children())
            consider(*cc);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found)
        things_.push_back(f.second);
}

// Goes at the named things in turn: onto each one on the way (a hop when near: the chair before the
// table), then into the last one (a hop when it sits higher than the feet), pushing it along.
void Autoplay::goForThings(SceneObject& player) {
    const Vec3 pos = player.transform.position();
    if (thingSince_ < 0) {
        thing_ = 0;
        thingSince_ = clock_;
        thingFloor_ = pos.y;
    }
    while (thing_ < things_.size() && !shown(things_[thing_])) {
        ++thing_;
        thingSince_ = clock_;
    }
    if (thing_ >= things_.size()) {
        thing_ = 0;
        thingSince_ = clock_;
        return;
    }
    const bool last = thing_ + 1 == things_.size();
    const Vec3 tp = things_[thing_]->transform.position();
    const float dist = glm::length(flat(tp - pos));
    const bool canJump = sinceStart_ - lastJump_ > 1.1;
    if (!last) {
        const bool onIt = dist < 0.6f && pos.y - thingFloor_ > 0.25f;
        if (onIt || clock_ - thingSince_ > kThingPatience) {
            ++thing_;
            thingSince_ = clock_;
            lastPath_ = -10;
            return;
        }
        if (dist < 2.0f)
            pushStick(player, glm::normalize(flat(tp - pos) + Vec3(0.001f, 0, 0)));
        else
            steer(tp, true);
        if (dist < kClimbJumpWithin && canJump) {
            in_.pressKey(kJumpKey);
            lastJump_ = sinceStart_;
        }
        return;
    }
    if (dist < 2.0f && dist > 0.05f)
        pushStick(player, glm::normalize(flat(tp - pos)));
    else
        steer(tp, true);
    if (dist < kPushJumpWithin && tp.y - pos.y > kRaised && canJump) {
        in_.pressKey(kJumpKey);
        lastJump_ = sinceStart_;
    }
    if (clock_ - thingSince_ > kThingsFor) thingSince_ = -1; // start again from the first
}

// After a drop that moved the task on: wait for the buttons to hide, step out of the thing's
// reach toward the next marker and back in, so the interact button comes up to take it again.
void Autoplay::retake(SceneObject& player, const Vec3& marker) {
    const double t = clock_ - retakeFrom_;
    const Vec3 pos = player.transform.position();
    if (t < kRetakeWait) {
        in_.setAxis("Horizontal", 0);
        in_.setAxis("Vertical", 0);
        return;
    }
    Vec3 away = flat(marker - dropPos_);
    away = glm::length(away) > 0.05f ? glm::normalize(away) : Vec3(1, 0, 0);
    if (t < kRetakeWait + kRetakeLeg)
        pushStick(player, away);
    else {
        const Vec3 back = flat(dropPos_ - pos);
        if (glm::length(back) > 0.1f)
            pushStick(player, glm::normalize(back));
        else {
            in_.setAxis("Horizontal", 0);
            in_.setAxis("Vertical", 0);
        }
    }
}

// Counts the sightings a player sees: the opponent breaking into a run after the character.
void Autoplay::watchOpponent(SceneObject* enemy) {
    bool chased = false;
    if (enemy && enemy->activeInHierarchy())
        if (auto* anim = enemy->getComponent<Animator>())
            chased = anim->getFloat("Velocity") >= kChasedVelocity;
    if (chased && !chased_) ++seen_;
    chased_ = chased;
}

// True when the next stretch toward TARGET walks into the opponent's cone as drawn, while the
// character is still outside it.
bool Autoplay::coneAhead(SceneObject* enemy, const Vec3& pos, const Vec3& target) const {
    if (!enemy || !enemy->activeInHierarchy()) return false;
    auto* fov = enemy->getComponent<fieldOfView>();
    if (!fov || fov->viewPoints.size() < 2) return false;
    const Vec3 origin = enemy->transform.position();
    if (insideCone(*fov, origin, pos)) return false; // seen already: keep going
    Vec3 aim = corner_ < path_.size() ? path_[corner_] : target;
    Vec3 d = flat(aim - pos);
    if (glm::length(d) < 0.05f) return false;
    d = glm::normalize(d);
    return insideCone(*fov, origin, pos + d * (kConeLookAhead * 0.5f)) ||
           insideCone(*fov, origin, pos + d * kConeLookAhead);
}

// Idle: a player letting the clock run out steps out of the opponent's way and stands again.
void Autoplay::evade(SceneObject& player, SceneObject* enemy) {
    const Vec3 pos = player.transform.position();
    const bool near = enemy && enemy->activeInHierarchy() &&
                      glm::length(flat(enemy->transform.position() - pos)) < kEvadeWithin;
    if (near && clock_ - evadeAt_ > 1.0) {
        evadeAt_ = clock_;
        evading_ = escapeSpot(pos, *enemy, evadeTo_);
        lastPath_ = -10;
    }
    if (evading_ && glm::length(flat(evadeTo_ - pos)) > kCornerReached) {
        if (!running_) in_.holdKey(kRunKey, true);
        running_ = true;
        steer(evadeTo_, false);
        return;
    }
    evading_ = false;
    releaseAxes();
}

// Chased with the opponent ahead on the way: run off its line to break its sight, then go on.
// Chased from behind, running on along the way breaks away by itself.
bool Autoplay::breakAway(SceneObject& player, SceneObject* enemy, const Vec3& target) {
    const Vec3 pos = player.transform.position();
    if (escaping_ &&
        (!chased_ || clock_ > escapeUntil_ || glm::length(flat(evadeTo_ - pos)) < kCornerReached)) {
        escaping_ = false;
        lastPath_ = -10;
    }
    if (!escaping_ && chased_ && enemy && enemy->activeInHierarchy()) {
        const Vec3 toEnemy = flat(enemy->transform.position() - pos);
        Vec3 ahead = flat((corner_ < path_.size() ? path_[corner_] : target) - pos);
        if (glm::length(toEnemy) < kEscapeWithin && glm::length(ahead) > 0.05f &&
            glm::length(toEnemy) > 0.05f && glm::dot(glm::normalize(ahead), glm::normalize(toEnemy)) > 0.3f &&
            clock_ - escapeAt_ > 1.0) {
            escapeAt_ = clock_;
            escaping_ = escapeSpot(pos, *enemy, evadeTo_);
            escapeUntil_ = clock_ + kEscapeFor;
            lastPath_ = -10;
        }
    }
    if (!escaping_) return false;
    steer(evadeTo_, false);
    return true;
}

// A new task: a fresh look at the objective, and the thing just dropped may be wanted again.
void Autoplay::newTask(int task) {
    task_ = task;
    taskSince_ = clock_;
    arrivedAt_ = -1;
    thingSince_ = -1;
    lastPath_ = -10;
    coneWait_ = 0;
    if (clock_ - dropAt_ < 1.5) retakeFrom_ = clock_;
    findNamedThings();
}

// On the way to the marker: hold back while the next stretch runs into the cone, not for ever.
void Autoplay::towardMarker(SceneObject* enemy, const Vec3& pos, const Vec3& target, float dt) {
    const bool coneNext = !chased_ && coneAhead(enemy, pos, target);
    if (coneNext && coneWait_ < kConeWaitMax) {
        coneWait_ += dt;
        in_.setAxis("Horizontal", 0);
        in_.setAxis("Vertical", 0);
        return;
    }
    if (!coneNext) coneWait_ = 0;
    steer(target, false);
}

// At the marker with nothing happening: the named things and poking about take turns.
void Autoplay::atMarker(SceneObject& player, const Vec3& target, double there, float dt) {
    const double thingsFor = things_.empty() ? 0 : kThingsFor;
    const double e = std::fmod(there, thingsFor + kPokeCycle);
    if (e < thingsFor) return goForThings(player);
    thingSince_ = -1;
    poke(target, e - thingsFor, dt);
}

// The win kind: the marker first, then the things the objective names, then poking about.
void Autoplay::playWin(SceneObject& player, SceneObject* enemy, float dt) {
    GameplayHandler* g = GameplayHandler::instance.get();
    if (g->CurrentCheckPoint != task_) newTask(g->CurrentCheckPoint);
    if (clock_ - taskSince_ > kTaskPatience) return finish("stalled");
    const Vec3* marker = markerOf(task_);
    if (!marker) return pressShownButtons(0);
    const Vec3 target = *marker;
    const Vec3 pos = player.transform.position();
    const bool near = enemy && enemy->activeInHierarchy() &&
                      glm::length(flat(enemy->transform.position() - pos)) < kRunWhenOpponentWithin;
    const bool run = near || chased_;
    if (run != running_) in_.holdKey(kRunKey, run);
    running_ = run;

    const float toMarker = glm::length(flat(target - pos));
    if (clock_ - retakeFrom_ < kRetakeWait + 3 * kRetakeLeg && interactAt_ < retakeFrom_)
        retake(player, target);
    else if (!breakAway(player, enemy, target)) {
        if (arrivedAt_ < 0 && toMarker < kCornerReached) arrivedAt_ = clock_;
        const double there = arrivedAt_ < 0 ? -1 : clock_ - arrivedAt_ - kPokeAfter;
        if (there < 0)
            towardMarker(enemy, pos, target, dt);
        else
            atMarker(player, target, there, dt);
    }
    pressShownButtons(toMarker);
}

// The guide arrow's point for TASK, or null when the task shows none.
const Vec3* Autoplay::markerOf(int task) {
    GameplayHandler* g = GameplayHandler::instance.get();
    Levels* lv = g ? g->level() : nullptr;
    if (!lv || task < 0 || size_t(task) >= lv->DestinationTarget.size() ||
        !lv->DestinationTarget[size_t(task)])
        return nullptr;
    marker_ = lv->DestinationTarget[size_t(task)]->transform.position();
    return &marker_;
}

// HOUSEBOUND_AUTOPLAY_TRACE: where it is and what it aims at, twice a second, on standard error.
void Autoplay::traceFrame(const Vec3& pos, SceneObject* enemy) {
    if (!trace_ || clock_ - lastTrace_ < 0.5) return;
    lastTrace_ = clock_;
    const Vec3 m = req_.play == AutoplayMode::Win && markerOf(task_) ? marker_ : Vec3(0);
    const Vec3 ep = enemy ? enemy->transform.position() : Vec3(0);
    logInfo("autoplay trace t={:.2f} task={} pos=({:.2f},{:.2f},{:.2f}) marker=({:.2f},{:.2f}) things={} "
            "thing={} "
            "opponent=({:.2f},{:.2f}) shown={} seen={} chased={} path={} reaches={}",
            clock_, task_, pos.x, pos.y, pos.z, m.x, m.z, things_.size(), thing_, ep.x, ep.z,
            enemy && enemy->activeInHierarchy(), seen_, chased_, path_.size(), pathReaches_);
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
    SceneObject* enemy = g->CurrentEnemyAi.get();
    watchOpponent(enemy);
    traceFrame(pos, enemy);
    switch (req_.play) {
    case AutoplayMode::Idle:
        return evade(*player, enemy);
    case AutoplayMode::Careless:
        if (enemy && enemy->activeInHierarchy()) {
            // Into its view: a step in front of it, where the cone starts.
            const Vec3 ahead = enemy->transform.rotation() * Vec3(0, 0, 1);
            steer(enemy->transform.position() + flat(ahead) * 0.9f, false);
        }
        return;
    case AutoplayMode::Win:
        return playWin(*player, enemy, dt);
    }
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
    std::printf("%-6s %-9s %-8s %8s %8s %5s %7s  %s\n", "level", "mode", "outcome", "time", "limit", "seen",
                "catches", "report");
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
                std::printf("%-6s %-9s %-8s %8s %8s %5s %7s  %s\n",
                            (std::to_string(mode) + ":" + std::to_string(level)).c_str(), autoplayModeName(m),
                            line.empty() ? "no-report" : field("outcome").c_str(), field("time").c_str(),
                            field("timeLimit").c_str(), field("seen").c_str(), field("catches").c_str(),
                            line.c_str());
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
