/*
 * Plays the main-menu music when one of the two named menu scenes starts, and gives buttons two
 * ways out of a screen, both opening with a click sound. GoTo changes scene directly and still
 * works without a GameManager. GoThroughLoading first raises a flag on the GameManager and then
 * enters "Loading", so it needs that manager.
 */
#include "core/placeholder_screen.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace {

// Silent when either the sound manager or the clip source is absent, so buttons still work without
// audio.
void click() {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = SoundManager::instance(); s && clips) s->PlayEffect(clips->GenericButtonClick);
}

} // namespace

void PlaceholderScreen::start() {
    const hb::Scene* scene = object().scene();
    const std::string name = scene ? scene->name() : std::string();
    // Restarting the menu music on every selection screen would cut it off at each step.
    if (name != "MainMenu" && name != "MainMenuTutorial") return;
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (!clips) {
        hb::logWarning("PlaceholderScreen: no AudioClipsSource in '{}'; its music does not start", name);
        return;
    }
    if (SoundManager* s = SoundManager::instance()) s->PlayBackgroundMusic(clips->MainMenuClip);
}

void PlaceholderScreen::GoTo(std::string scene) {
    click();
    if (GameManager* gm = GameManager::instance.get())
        gm->ChangeScene(scene);
    else
        hb::engine().loadScene(scene);
}

void PlaceholderScreen::GoThroughLoading(std::string target) {
    click();
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        hb::logWarning("PlaceholderScreen: no GameManager, so no road to {}", target);
        return;
    }
    // The flag is raised before the scene change, so it is already set when "Loading" starts. An
    // unknown target returns early, which keeps the player on the current screen.
    if (target == "ModeSelection")
        gm->ChangeToModeSelection = true;
    else if (target == "LevelSelection")
        gm->ChangeToLevelSelection = true;
    else if (target == "PlayerCustomization")
        gm->ChangeToPlayerSelection = true;
    else if (target != "Gameplay") {
        hb::logWarning("PlaceholderScreen: the loading screen has no road to '{}'", target);
        return;
    }
    gm->ChangeScene("Loading");
}

HB_TYPE(PlaceholderScreen) {
    t.method("GoTo", &PlaceholderScreen::GoTo);
    t.method("GoThroughLoading", &PlaceholderScreen::GoThroughLoading);
}
