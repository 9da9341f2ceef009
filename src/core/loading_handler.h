// core/loading_handler: the loading screen between the heavy scenes. Before its first frame it
// takes the first set routing flag of GameManager (ChangeToLevelSelection → "LevelSelection",
// ChangeToModeSelection → "ModeSelection", ChangeToPlayerSelection → "PlayerCustomization",
// each after 4 s; none → "Gameplay" after 2 s), clears that flag, and runs LoadScene: the bar fills
// over the delay, then follows the background load (progress / 0.9) until the target replaces
// this scene. Depends on core/game_manager, engine scene, time and ui.
#pragma once

#include "core/fill_bar.h"
#include "engine/scene/behaviour.h"
#include "engine/time/routine.h"

#include <string>

class LoadingHandler : public hb::Behaviour {
public:
    core::FillBar FillImage; // the loading bar, expected to start empty; optional

    static constexpr float kMenuDelay = 4;     // seconds before a menu screen loads
    static constexpr float kGameplayDelay = 2; // seconds before "Gameplay" loads

    void start() override;

    // Fills the bar over DELAY scaled seconds, then loads SCENENAME in the background.
    hb::Routine LoadScene(std::string SceneName, float delay);

    // The scene this visit goes to ("" until start ran).
    const std::string& target() const { return target_; }

private:
    std::string target_;
};
