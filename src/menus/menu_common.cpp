#include "menus/menu_common.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"

#include "engine/app/application.h"
#include "engine/log/log.h"

#include <string>

namespace menus {

GameManager* gameManager(std::string_view who, std::string_view what) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) hb::logWarning("{}: no GameManager, so {}", who, what);
    return gm;
}

namespace {

void playEffect(hb::ClipRef AudioClipsSource::*clip) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (!clips) return;
    if (SoundManager* s = SoundManager::instance()) s->PlayEffect(clips->*clip);
}

} // namespace

void playButtonClick() {
    playEffect(&AudioClipsSource::GenericButtonClick);
}

void playLockClick() {
    playEffect(&AudioClipsSource::LockButtonClick);
}

void setShown(const ObjectRef& o, bool on) {
    if (hb::SceneObject* obj = o.get()) obj->setActive(on);
}

bool shown(const ObjectRef& o) {
    const hb::SceneObject* obj = o.get();
    return obj && obj->activeSelf();
}

void showNumber(const hb::Ref<hb::Text>& label, int value) {
    if (hb::Text* t = label.get()) t->text = std::to_string(value);
}

void showNumber(const std::vector<hb::Ref<hb::Text>>& labels, int value) {
    for (const auto& l : labels)
        showNumber(l, value);
}

hb::Routine blinkPictures(ObjectRef rest, ObjectRef alt, BlinkTiming timing) {
    for (;;) {
        co_await hb::waitSeconds(hb::Random::range(timing.restMin, timing.restMax));
        setShown(rest, false);
        setShown(alt, true);
        co_await hb::waitSeconds(hb::Random::range(timing.altMin, timing.altMax));
        setShown(alt, false);
        setShown(rest, true);
    }
}

} // namespace menus
