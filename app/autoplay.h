// autoplay: a bot that plays one level the way a player would, for tests, balancing and watching.
//
//   housebound --autoplay 0:2          win Cat level 2 (headless or in a window)
//   housebound --autoplay 1:3:careless walk into the maid's opponent to be caught
//   housebound --autoplay 0:5:idle     let the time run out, out of the opponent's way
//   housebound --autoplay all          every level of both modes in all three modes, as a table
//
// What it reads is what the screen shows: the objective text, the task's guidance marker, the
// things on show the objective names, which HUD buttons are up, the opponent's pose, its cone as
// drawn and whether it runs after the character, the camera's pose. What it does goes through the
// input path only: the movement axes, keys (jump 32, run 304) and taps on shown buttons. Every
// choice depends on game time and scene order alone, so a seed replays frame for frame headless.
// At the end it prints one JSON line on standard output (see docs/autoplay.md) and ends the run:
//   {"level":"0:2","mode":"win","outcome":"won","time":4.98,"timeLimit":120.00,"distance":10.12,
//    "seen":0,"catches":0,"stamina":0.00}
// HOUSEBOUND_AUTOPLAY_TRACE=1 in the environment logs where it is and what it aims at.
#pragma once

#include "engine/scenario/scenario.h"
#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hb {

class SceneObject;

enum class AutoplayMode { Win, Careless, Idle };

struct AutoplayRequest {
    bool all = false; // every level, every mode (run by runAutoplayAll)
    int mode = 0, level = 0;
    AutoplayMode play = AutoplayMode::Win;
};

// Parses "MODE:LEVEL[:win|careless|idle]" or "all"; false on anything else.
bool parseAutoplay(const std::string& text, AutoplayRequest& out);
const char* autoplayModeName(AutoplayMode m);

class Autoplay final : public Module {
public:
    // The level and mode to play, and the input path it plays through.
    void configure(AutoplayRequest req, ScenarioHooks input);
    int order() const override { return -990; } // after the scenario runner, before the game
    void beginFrame(float dt) override;

    bool finished() const { return done_; }
    // True when the outcome is the one the mode plays for (won, caught, timeout).
    bool succeeded() const;
    const std::string& report() const { return report_; }

private:
    void finish(const std::string& outcome);
    void steer(const Vec3& target, bool straightNear);
    void pushStick(SceneObject& player, const Vec3& dir);
    void poke(const Vec3& marker, double t, float dt);
    void pressShownButtons(float distanceToTarget);
    void releaseAxes();
    void watchOpponent(SceneObject* enemy);
    bool coneAhead(SceneObject* enemy, const Vec3& pos, const Vec3& target) const;
    void findNamedThings();
    void goForThings(SceneObject& player);
    void retake(SceneObject& player, const Vec3& marker);
    void evade(SceneObject& player, SceneObject* enemy);
    bool breakAway(SceneObject& player, SceneObject* enemy, const Vec3& target);
    void playWin(SceneObject& player, SceneObject* enemy, float dt);
    void newTask(int task);
    void towardMarker(SceneObject* enemy, const Vec3& pos, const Vec3& target, float dt);
    void atMarker(SceneObject& player, const Vec3& target, double there, float dt);
    const Vec3* markerOf(int task);
    void traceFrame(const Vec3& pos, SceneObject* enemy);

    AutoplayRequest req_;
    ScenarioHooks in_;
    bool done_ = false;
    std::string report_, outcome_;
    double clock_ = 0;      // seconds since the level's objective was skipped
    double sinceStart_ = 0; // seconds since the scene came alive
    bool started_ = false;
    double lastTap_ = -1, lastPath_ = -10, lastJump_ = -10, taskSince_ = 0;
    int task_ = -1;
    std::vector<Vec3> path_;
    size_t corner_ = 0;
    bool pathReaches_ = true; // the latest path ends at its target (not cut short off the mesh)
    Vec3 lastPos_{}, stuckFrom_{};
    double stuckCheck_ = 0;
    int stuckCount_ = 0;    // stuck checks in a row: hop, step left, step right, back off
    double sideUntil_ = -1; // sinceStart_ until which it steps aside
    Vec3 sideDir_{}, sideOn_{}, stuckAt_{0, -100, 0};
    double sideLeg_ = 0;
    bool havePos_ = false, running_ = false, timedOut_ = false;
    double distance_ = 0;
    float staminaUsed_ = 0, lastStamina_ = -1;
    double timeLimit_ = 0;
    Vec3 marker_{};         // the latest markerOf
    double arrivedAt_ = -1; // clock when it reached this task's marker; -1 while away

    // The opponent as a player sees it: breaking into a run after the character is a sighting.
    int seen_ = 0;
    bool chased_ = false;
    double coneWait_ = 0; // seconds held back from the cone on this stretch

    // Things the objective names (the cake, the vase, the duck), in the order the text names them.
    std::vector<Ref<SceneObject>> things_;
    size_t thing_ = 0;
    double thingSince_ = -1, thingsFrom_ = -1;
    float thingFloor_ = 0;

    // A drop that moved the task on: the thing may be wanted again, so it is taken back up.
    double dropAt_ = -10, retakeFrom_ = -10, interactAt_ = -10;
    Vec3 dropPos_{};

    bool trace_ = false;
    double lastTrace_ = -1, evadeAt_ = -10;
    Vec3 evadeTo_{};
    bool evading_ = false, escaping_ = false;
    double escapeAt_ = -10, escapeUntil_ = -10;
};

// Plays every level of both modes in the three modes, each in a child run of EXE with SEED;
// prints a table and returns 0 only when every run ended the way its mode plays for.
int runAutoplayAll(const std::string& exe, uint64_t seed, const std::string& dataDir);

} // namespace hb
