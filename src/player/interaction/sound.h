// player/interaction/sound: the objects' and presence's effect clips, taken from the scene's
// AudioClipsSource. Nothing plays without a clip holder (fixture scenes). Depends on audio.
#pragma once

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"

namespace player {

using ClipSlot = hb::ClipRef AudioClipsSource::*;

inline void playClip(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->PlayEffect(clips->*slot);
}
inline void stopMusicClip(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->StopBackgroundMusic(clips->*slot);
}

} // namespace player
