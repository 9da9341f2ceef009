/*
 * Plays music and effects through two audio sources that sit on one object, and keeps the on/off
 * choice in the preference store. awake creates the sources and reads the stored switch, so the
 * play calls do nothing before it has run. Music goes to the background source; effects and vocals
 * share the foreground source, so stopping one of them stops the other too. Switch and volume
 * setters update their field first and then the source, if it is still alive. A changed master
 * switch reaches the store only through PersistSetting.
 */
#include "audio/sound_manager.h"

#include "engine/app/application.h"
#include "engine/storage/kv_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Trims blanks at both ends and then compares whole words, so " TRUE " gives true while "true1",
// "1" and an empty text are refused. The casts to unsigned char matter because isspace and tolower
// are undefined for negative char values.
bool parseBooleanText(std::string_view text, bool& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // Only the text is lowered, so the word passed in must be lower case. The size test comes
    // first because this form of std::equal reads as many characters of the word as the text has.
    auto same = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (same("true")) {
        out = true;
        return true;
    }
    if (same("false")) {
        out = false;
        return true;
    }
    return false;
}

void SoundManager::awake() {
    // Both sources are components of the same object, so the second name assignment is the one
    // that remains.
    _FGAudioSource = object().addComponent<hb::AudioSource>();
    object().name = "SoundManager FG";
    _BGAudioSource = object().addComponent<hb::AudioSource>();
    object().name = "SoundManager BG";
    // The fallback is the switch's current value, so a missing key parses back to what the field
    // already held. Unreadable text leaves the field alone as well, because the parser writes its
    // output only on success.
    const std::string stored = hb::prefs().getString(kSoundsSettingsKey, _soundEnabled ? "True" : "False");
    if (!parseBooleanText(stored, _soundEnabled))
        hb::logWarning("SoundManager: \"{}\" holds no True/False text; the sound stays on",
                       kSoundsSettingsKey);
}

void SoundManager::PlayBackgroundMusic(const hb::ClipRef& _clip) {
    hb::AudioSource* bg = _BGAudioSource.get();
    if (!_soundEnabled || !_clip || !bg) return;
    bg->setClip(_clip);
    bg->setLoop(true);
    bg->play();
}

// The clip does not select what is stopped: the background source stops whatever it is playing,
// and the given clip becomes its current one. With the master switch off or an empty clip nothing
// happens.
void SoundManager::StopBackgroundMusic(const hb::ClipRef& _clip) {
    hb::AudioSource* bg = _BGAudioSource.get();
    if (!_soundEnabled || !_clip || !bg) return;
    bg->setClip(_clip);
    bg->setLoop(true);
    bg->stop();
}

// The missing default is reported here because PlayBackgroundMusic would skip an empty clip
// silently.
void SoundManager::Play() {
    if (!_defaultBGClip) {
        hb::logWarning("Default Audio Clip is required for SoundManager ");
        return;
    }
    PlayBackgroundMusic(_defaultBGClip);
}

// Uses playOneShot without setClip or setLoop, so the clip and loop flag assigned through the
// two-argument overload are left as they are.
void SoundManager::PlayEffect(const hb::ClipRef& _clip) {
    hb::AudioSource* fg = _FGAudioSource.get();
    if (!_soundEnabled || !_clip || !fg) return;
    fg->playOneShot(_clip);
}

void SoundManager::PlayEffect(const hb::ClipRef& _clip, bool status) {
    hb::AudioSource* fg = _FGAudioSource.get();
    if (!fg) return;
    fg->setClip(_clip);
    fg->setLoop(status);
    fg->play();
}

// Stops the foreground source before switching clips, so a vocal cuts off running effects instead
// of mixing with them.
void SoundManager::PlayVocal(const hb::ClipRef& _clip) {
    hb::AudioSource* fg = _FGAudioSource.get();
    if (!_soundEnabled || !_clip || !fg) return;
    fg->stop();
    fg->setClip(_clip);
    fg->play();
}

void SoundManager::StopEffect(const hb::ClipRef&) {
    if (hb::AudioSource* fg = _FGAudioSource.get()) fg->stop();
}

bool SoundManager::IsEffectsPlaying() const {
    hb::AudioSource* fg = _FGAudioSource.get();
    return fg && fg->isPlaying();
}

// Stop, Pause and Resume all end here. Both sources follow the value, while the music and effects
// switches keep their own fields unchanged.
void SoundManager::EnableSounds(bool on) {
    _soundEnabled = on;
    if (hb::AudioSource* bg = _BGAudioSource.get()) bg->setEnabled(on);
    if (hb::AudioSource* fg = _FGAudioSource.get()) fg->setEnabled(on);
}

// Changes the source only; PlayBackgroundMusic tests the master switch and does not look at
// _musicEnabled.
void SoundManager::MusicEnabled(bool on) {
    _musicEnabled = on;
    if (hb::AudioSource* bg = _BGAudioSource.get()) bg->setEnabled(on);
}

void SoundManager::EffectsEnabled(bool on) {
    _effectEnabled = on;
    if (hb::AudioSource* fg = _FGAudioSource.get()) fg->setEnabled(on);
}

void SoundManager::EffectsVolume(float v) {
    if (std::isnan(v)) v = 0;
    _effectsVolume = std::max(v, 0.0f);
    if (hb::AudioSource* fg = _FGAudioSource.get()) fg->setVolume(std::clamp(v, 0.0f, 1.0f));
}

void SoundManager::MusicVolume(float v) {
    if (std::isnan(v)) v = 0;
    _musicVolume = std::max(v, 0.0f);
    if (hb::AudioSource* bg = _BGAudioSource.get()) bg->setVolume(std::clamp(v, 0.0f, 1.0f));
}

void SoundManager::PersistSetting() {
    // Every store write is already durable, so the flush needs no call of its own.
    hb::prefs().setString(kSoundsSettingsKey, _soundEnabled ? "True" : "False");
}

// The Switch casts pick the setter, because each of those three names also has a getter without
// parameters and a plain member address would be ambiguous.
HB_TYPE(SoundManager) {
    using Switch = void (SoundManager::*)(bool);
    using Level = void (SoundManager::*)(float);
    t.field("_defaultBGClip", &SoundManager::_defaultBGClip);
    t.field("_soundEnabled", &SoundManager::_soundEnabled);
    t.field("_effectEnabled", &SoundManager::_effectEnabled);
    t.field("_musicEnabled", &SoundManager::_musicEnabled);
    t.field("_BGAudioSource", &SoundManager::_BGAudioSource);
    t.field("_FGAudioSource", &SoundManager::_FGAudioSource);
    t.field("_effectsVolume", &SoundManager::_effectsVolume);
    t.field("_musicVolume", &SoundManager::_musicVolume);
    t.method("Create", &SoundManager::Create);
    t.method("Play", &SoundManager::Play);
    t.method("Stop", &SoundManager::Stop);
    t.method("Pause", &SoundManager::Pause);
    t.method("Resume", &SoundManager::Resume);
    t.method("PersistSetting", &SoundManager::PersistSetting);
    t.method("EnableSounds", static_cast<Switch>(&SoundManager::EnableSounds));
    t.method("MusicEnabled", static_cast<Switch>(&SoundManager::MusicEnabled));
    t.method("EffectsEnabled", static_cast<Switch>(&SoundManager::EffectsEnabled));
    t.method("EffectsVolume", static_cast<Level>(&SoundManager::EffectsVolume));
    t.method("MusicVolume", static_cast<Level>(&SoundManager::MusicVolume));
}
