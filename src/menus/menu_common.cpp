/*
 * Gives the menu screens small helpers that cope with missing pieces: a picture, manager, sound
 * source or scene reference that is not there leads to a no-op, and in some cases a logged
 * warning. The switch faces are built from one base picture and handed to the sprite registry
 * under the names in the header. Both click sounds take one path that is told which clip to play
 * by a member pointer. The blink is an endless coroutine that alternates engine waits with
 * setShown.
 */
#include "menus/menu_common.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/ui/sprite.h"

#include <cstdint>
#include <string>
#include <utility>

namespace menus {

namespace {

// The rounded picture with its colour multiplied by R, G, B (0..255), or an empty picture.
hb::CpuImage tintedRounded(int r, int g, int b) {
    const hb::CpuImage* base = hb::findSprite("rounded");
    if (!base) return {};
    hb::CpuImage img = *base;
    const int tint[3] = {r, g, b};
    // Pixels are four bytes each, so the loop skips the byte at i + 3 and the transparency that
    // rounds the corners is kept. With a tint of 76, a channel of 255 becomes 76 and 128 becomes
    // 38 (9728 / 255, rounded down).
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            img.rgba[i + c] = uint8_t(img.rgba[i + c] * tint[c] / 255);
    return img;
}

} // namespace

void registerSwitchPictures() {
    // The sprite library lives as long as the process.
    static bool done = false;
    if (done) return;
    // Set before the work, so a missing picture is warned about once and not looked for again.
    done = true;
    const int border = hb::spriteBorder("rounded");
    hb::CpuImage on = tintedRounded(0x4c, 0xb0, 0x50), off = tintedRounded(0xb9, 0xad, 0xa0);
    if (on.rgba.empty()) {
        hb::logWarning("Menus: no rounded picture to tint; the settings switches draw without a face");
        return;
    }
    // The tinted copies keep the base picture's size, so its nine-slice border fits them
    // unchanged.
    hb::registerSprite(kSwitchOnPicture, std::move(on), border);
    hb::registerSprite(kSwitchOffPicture, std::move(off), border);
}

GameManager* gameManager(std::string_view who, std::string_view what) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) hb::logWarning("{}: no GameManager, so {}", who, what);
    return gm;
}

namespace {

// A member pointer names the clip without needing the clip source to exist yet; it is applied only
// once both singletons are found.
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

// The parameters are taken by value because the coroutine goes on running after the caller's
// arguments are gone.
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
