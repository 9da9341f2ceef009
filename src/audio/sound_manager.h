// audio/sound_manager: the game's music and effects service, reached through SoundManager::instance().
// Made on first use with two sources on its own object: a looping background source for music
// and a foreground source for effects. Three switches govern them: the master switch (read from
// the store key "sounds_settings_key" at start, default on) gates PlayBackgroundMusic,
// StopBackgroundMusic, PlayEffect(clip) and PlayVocal; the music and effects switches enable or
// disable their source (re-enabling the music restarts its clip from the beginning).
// Callers take their clips from AudioClipsSource::Instance. Main thread only.
// Depends on audio/singleton_sounds, engine audio and the store.
#pragma once

#include "audio/singleton_sounds.h"

#include "engine/audio/audio_source.h"

class SoundManager : public SingletonSounds<SoundManager> {
public:
    static constexpr const char* kSoundsSettingsKey = "sounds_settings_key";

    hb::ClipRef _defaultBGClip;              // music for Play()
    bool _soundEnabled = true;               // master switch; the only one kept in the store
    bool _effectEnabled = true;              // effects switch
    bool _musicEnabled = true;               // music switch
    hb::Ref<hb::AudioSource> _BGAudioSource; // music, always looping
    hb::Ref<hb::AudioSource> _FGAudioSource; // one-shot effects and single clips
    float _effectsVolume = 0;                // last effects volume set (>= 0)
    float _musicVolume = 0;                  // last music volume set (>= 0)

    void awake() override;

    // Gated by the master switch and a present clip.
    void PlayBackgroundMusic(const hb::ClipRef& _clip);
    void StopBackgroundMusic(const hb::ClipRef& _clip);
    void PlayEffect(const hb::ClipRef& _clip);
    void PlayVocal(const hb::ClipRef& _clip);
    // Not gated: replaces what the foreground source plays, looping when STATUS.
    void PlayEffect(const hb::ClipRef& _clip, bool status);
    // Not gated: stops the foreground source, one-shots included; the clip is not used.
    void StopEffect(const hb::ClipRef& _clip);
    bool IsEffectsPlaying() const;
    // Plays the default music clip (warns when there is none).
    void Play();

    bool EnableSounds() const { return _soundEnabled; }
    void EnableSounds(bool on);
    bool MusicEnabled() const { return _musicEnabled; }
    void MusicEnabled(bool on);
    bool EffectsEnabled() const { return _effectEnabled; }
    void EffectsEnabled(bool on);
    void EffectsVolume(float v);
    void MusicVolume(float v);
    const hb::ClipRef& DefaultBGClip() const { return _defaultBGClip; }
    void DefaultBGClip(hb::ClipRef c) { _defaultBGClip = std::move(c); }

    void Stop() { EnableSounds(false); }
    void Pause() { EnableSounds(false); }
    void Resume() { EnableSounds(true); }
    // Writes the master switch as "True"/"False" under "sounds_settings_key".
    void PersistSetting();
};

// Boolean text: "True"/"False", any letter case, surrounding blanks ignored. False when TEXT is
// neither; OUT is then untouched.
bool parseBooleanText(std::string_view text, bool& out);
