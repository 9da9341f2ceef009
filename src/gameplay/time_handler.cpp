#include "gameplay/time_handler.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/ui_manager.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

// Far beyond any level's limit; keeps the rounding below within a long.
constexpr double kLongestCountdown = 1e9;

// The level's outcome is decided once either the controller or the HUD has taken it.
bool outcomeDecided() {
    GameplayHandler* h = GameplayHandler::instance.get();
    UIManager* ui = UIManager::instance.get();
    return (h && h->LevelCompleteOrFail) || (ui && ui->AlreadyWonOrLost);
}

} // namespace

std::string formatCountdown(float seconds) {
    // Rounded once, then split: rounding minutes and seconds apart shows 59.6 s as "00:60".
    const long whole = seconds > 0 ? std::lround(std::min(double(seconds), kLongestCountdown)) : 0;
    return fmt::format("{:02d}:{:02d}", whole / 60, whole % 60);
}

void TimeHandler::awake() {
    if (!instance) instance = this;
}

void TimeHandler::start() {
    GameManager* g = GameManager::instance.get();
    GameplayHandler* h = GameplayHandler::instance.get();
    const int mode = g ? g->ModeSelected : 0;
    const int level = g ? g->LevelSelected : 0;
    if (Levels* l = h ? h->levelAt(mode, level) : nullptr) {
        timeLeft = l->Time;
        return;
    }
    // Without a time limit there is nothing to count down; failing the player at once would be worse.
    hb::logError("Level timer: no level {} in mode {} in the catalogue; the countdown is off", level, mode);
    check = false;
}

void TimeHandler::update() {
    if (!check) return;
    // A won or lost level keeps no clock: a time-out during the end cut-scene would offer extra
    // time over a won level, and declining it would fail that level.
    if (outcomeDecided()) {
        check = false;
        return;
    }
    timeLeft -= hb::Time::deltaTime();
    UIManager* ui = UIManager::instance.get();
    if (hb::Text* t = ui ? ui->TimeText.get() : nullptr) t->SetText(formatCountdown(timeLeft));
    if (timeLeft > 0) return;
    timeLeft = 0;
    check = false;
    if (live == 1) {
        if (ui) ui->OpenLevelFail();
    } else {
        live = 1;
        if (ui) ui->OpenWatchVideoPanel();
    }
    if (!ui) hb::logWarning("Level timer: time is up but there is no UIManager");
}

HB_TYPE(TimeHandler) {
    t.field("timeLeft", &TimeHandler::timeLeft);
    t.field("check", &TimeHandler::check);
    t.field("live", &TimeHandler::live);
}
