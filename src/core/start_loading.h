// core/start_loading: the boot screen. Before its first frame it schedules, in scaled game time:
// at 1 s FirstTimeCheck (first-run defaults), at 3 s ShowNecessary (first analytics milestone and
// the boot ad placement), and fills LoadingFilImage to 1 over 10 s, then TutorialCheck sends the
// player to "MainMenuTutorial" on the very first play and to "MainMenu" otherwise.
// The boot screen never saves. Depends on core/game_data, core/game_manager, engine ui and time.
#pragma once

#include "core/fill_bar.h"
#include "core/game_data.h"

#include "engine/scene/behaviour.h"

#include <memory>

class StartLoading : public hb::Behaviour {
public:
    core::FillBar LoadingFilImage;   // the boot bar, expected to start empty; optional
    std::shared_ptr<GameData> Gdata; // the shared save record (content-set)

    // Boot timings, scaled seconds from the first frame.
    static constexpr float kFirstTimeCheckDelay = 1;
    static constexpr float kShowNecessaryDelay = 3;
    static constexpr float kBarSeconds = 10;

    void start() override;

    void FirstTimeCheck();
    void ShowNecessary();
    void TutorialCheck();
};
