#include "core/placeholder_screen.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace {

void click() {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = SoundManager::instance(); s && clips) s->PlayEffect(clips->GenericButtonClick);
}

} // namespace

void PlaceholderScreen::start() {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (!clips) return;
    if (SoundManager* s = SoundManager::instance())
        s->PlayBackgroundMusic(gameplayMusic ? clips->GamePlayClip : clips->MainMenuClip);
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
    t.field("gameplayMusic", &PlaceholderScreen::gameplayMusic);
    t.method("GoTo", &PlaceholderScreen::GoTo);
    t.method("GoThroughLoading", &PlaceholderScreen::GoThroughLoading);
}
