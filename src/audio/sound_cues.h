// audio/sound_cues: a scene's calls into the sound service with the clip of one slot of the
// scene's AudioClipsSource. Nothing plays when the scene has no clip holder (fixture scenes).
// Depends on audio/audio_clips_source and audio/sound_manager.
#pragma once

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"

namespace audio {

using ClipSlot = hb::ClipRef AudioClipsSource::*;

inline void playEffect(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->PlayEffect(clips->*slot);
}
inline void stopEffect(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->StopEffect(clips->*slot);
}
inline void playMusic(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->PlayBackgroundMusic(clips->*slot);
}
inline void stopMusic(ClipSlot slot) {
    AudioClipsSource* clips = AudioClipsSource::Instance.get();
    if (SoundManager* s = clips ? SoundManager::instance() : nullptr) s->StopBackgroundMusic(clips->*slot);
}

} // namespace audio
