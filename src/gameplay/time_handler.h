// gameplay/time_handler: the level's countdown. It lives on the timer object that the gameplay
// controller shows when the level starts; before its first frame it takes the level's time
// limit, then every frame it counts down and writes UIManager.TimeText as "mm:ss".
// The first time-out stops it and opens the watch-video offer (extra time); the second one
// (after extra time) fails the level. It stops for good once the level is won or lost (the
// controller's LevelCompleteOrFail or the HUD's AlreadyWonOrLost), so no offer opens over a
// decided level.
// Main thread only. Depends on gameplay/gameplay_handler, gameplay/ui_manager, core/game_manager.
#pragma once

#include "engine/scene/behaviour.h"

#include <cstdint>
#include <string>

class TimeHandler : public hb::Behaviour {
public:
    static inline hb::Ref<TimeHandler> instance;

    float timeLeft = 0; // seconds left
    bool check = true;  // counting while true
    int32_t live = 0;   // 1 once the extra-time offer has been made

    void awake() override;
    void start() override;
    void update() override;
};

// The countdown text for SECONDS left: the time rounded to whole seconds, split into minutes and
// seconds, each at least two digits, never below "00:00": 59.6 → "01:00", 125.4 → "02:05",
// -0.5 → "00:00".
std::string formatCountdown(float seconds);
