// core/placeholder_screen: stands in for a screen whose own controller is not written yet. On the
// screens whose controllers start music ("MainMenu" and "MainMenuTutorial": MainMenuClip) it
// starts it; every other screen lets the music of the screen before play on, as the real
// controllers do. It offers the roads that leave the screen in the regular flow, for
// buttons bound in content: GoTo("MainMenu") loads a scene at once, GoThroughLoading("ModeSelection")
// sets the loading screen's routing flag for that target ("Gameplay": no flag) and loads "Loading".
// Depends on core/game_manager, audio/sound_manager, audio/audio_clips_source.
#pragma once

#include "engine/scene/behaviour.h"

#include <string>

class PlaceholderScreen : public hb::Behaviour {
public:
    void start() override;

    void GoTo(std::string scene);
    void GoThroughLoading(std::string target);
};
