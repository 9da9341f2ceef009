#include "gameplay/time_handler.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/ui_manager.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace {

// At least two digits, rounded half away from zero; a value that rounds to zero has no sign.
std::string twoDigits(double v) {
    const long n = std::lround(v);
    return n < 0 ? fmt::format("-{:02d}", -n) : fmt::format("{:02d}", n);
}

} // namespace

std::string formatCountdown(float seconds) {
    const double s = seconds;
    return twoDigits(std::floor(s / 60)) + ":" + twoDigits(std::fmod(s, 60.0));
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
