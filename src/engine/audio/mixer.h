// mixer: the set of audio sources and the code that renders them to one stereo stream.
// A source is what a game object plays through: one main voice (clip, loop, play/stop) plus any
// number of overlapping one-shots. Sources are addressed by AudioSourceId handles; a handle to a
// destroyed source is harmless (setters do nothing, queries return defaults).
// The game thread calls everything except mix(); an audio device calls mix() from its own thread.
// Each call takes the mixer's lock briefly; mix() never allocates.
// Depends on audio_clip and the log module.
#pragma once

#include "engine/audio/audio_clip.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace hb {

// Handle to a mixer source. The default value is null. A live handle's generation changes when
// its slot is reused, so stale handles never reach the new source.
struct AudioSourceId {
    uint32_t index1 = 0; // slot index + 1; 0 means null
    uint32_t generation = 0;

    bool isNull() const { return index1 == 0; }
    friend bool operator==(const AudioSourceId&, const AudioSourceId&) = default;
};

// One voice start, as the history keeps it.
struct PlayRecord {
    AudioSourceId source;
    std::string clip; // clip name
    double time = 0;  // mixer time (secondsMixed()) when the voice was started, seconds
    bool oneShot = false;
};

// What one source contributed to the output, after its volume and the master volume.
struct SourceLevels {
    float lastPeak = 0;             // largest |sample| over the last mix() call
    int lastSoundedFrames = 0;      // frames above silence in the last mix() call
    int64_t totalSoundedFrames = 0; // frames above silence since the source was created
};

class Mixer {
public:
    // Overlapping one-shots across all sources; when full, the oldest one-shot is cut.
    static constexpr int kMaxOneShots = 48;
    // Voice starts kept by history(); older ones are dropped.
    static constexpr int kHistoryCapacity = 1024;
    // A sample whose magnitude is below this counts as silence in SourceLevels.
    static constexpr float kSilence = 1e-5f;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- sources -------------------------------------------------------------------------
    // New source: no clip, loop off, volume 1, enabled, playWhenEnabled on, not playing.
    AudioSourceId createSource();
    // Stops and frees the source; ID (and every copy of it) becomes stale. Null or stale: no-op.
    void destroySource(AudioSourceId id);
    bool isValid(AudioSourceId id) const;
    int sourceCount() const;

    // Setting a different clip stops the main voice (one-shots play on). Null clears it.
    void setClip(AudioSourceId id, ClipRef clip);
    ClipRef clip(AudioSourceId id) const;
    // Loop applies to the main voice, also while it plays. Default off.
    void setLoop(AudioSourceId id, bool loop);
    bool loop(AudioSourceId id) const;
    // 0..1, clamped; NaN counts as 0 (with a warning). Scales main voice and one-shots. Default 1.
    void setVolume(AudioSourceId id, float volume);
    float volume(AudioSourceId id) const;
    // Disabling stops everything on the source, and play requests on a disabled source make no
    // sound. Enabling a disabled source whose playWhenEnabled is on starts its clip from the
    // beginning. Default enabled.
    void setEnabled(AudioSourceId id, bool enabled);
    bool enabled(AudioSourceId id) const;
    // Default on.
    void setPlayWhenEnabled(AudioSourceId id, bool on);
    bool playWhenEnabled(AudioSourceId id) const;

    // Main voice: plays the source's clip from the start (restarts it when already playing).
    // Nothing happens when the source is disabled or has no clip.
    void play(AudioSourceId id);
    // Stops the main voice and every one-shot on the source.
    void stop(AudioSourceId id);
    // Plays CLIP once on top of whatever the source plays; the source's own clip is unchanged.
    // VOLUMESCALE 0..1 (clamped) multiplies the source volume. Disabled source: no sound.
    void playOneShot(AudioSourceId id, ClipRef clip, float volumeScale = 1.0f);
    // True while the main voice or any one-shot of the source is sounding.
    bool isPlaying(AudioSourceId id) const;
    // Position of the main voice in its clip, seconds (0 when stopped).
    double playbackSeconds(AudioSourceId id) const;
    SourceLevels levels(AudioSourceId id) const;

    // --- whole mixer ---------------------------------------------------------------------
    // 0..1, clamped like source volume. Default 1.
    void setMasterVolume(float volume);
    float masterVolume() const;

    // Renders FRAMES frames of interleaved stereo (L, R) into STEREOOUT, overwriting it.
    // Output is soft-clipped into -1..1. Called by the audio device thread; allocation-free.
    void mix(float* stereoOut, int frames);

    // Moves every voice on by FRAMES as mix() would (audio time, loops, voices that end) without
    // rendering them, for a run nobody listens to. The levels are not measured: last-call peaks
    // and sounded frames read 0, totals do not grow.
    void advance(int frames);

    // Audio time: frames rendered so far / kAudioSampleRate.
    double secondsMixed() const;
    // Largest |sample| written by the last mix() call, after clipping.
    float lastOutputPeak() const;

    // Voice starts, oldest first (at most kHistoryCapacity).
    std::vector<PlayRecord> history() const;
    void clearHistory();

private:
    struct Source {
        uint32_t generation = 1;
        bool alive = false;
        ClipRef clip;
        bool loop = false;
        float volume = 1.0f;
        bool enabled = true;
        bool playWhenEnabled = true;
        bool playing = false; // main voice
        int64_t position = 0; // main voice, frames into the clip
        SourceLevels levels;
    };
    struct OneShot {
        bool active = false;
        uint32_t sourceIndex = 0;
        ClipRef clip; // released on the game thread only, when the slot is reused or stopped
        float volumeScale = 1.0f;
        int64_t position = 0;
    };
    static constexpr int kChunkFrames = 512;

    Source* find(AudioSourceId id);
    const Source* find(AudioSourceId id) const;
    void startMain(uint32_t index, Source& s);
    void stopAll(uint32_t index, Source& s);
    void record(uint32_t index, const Source& s, const AudioClip& clip, bool oneShot);
    void mixChunk(float* out, int frames);

    mutable std::mutex mutex_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSlots_;
    int liveSources_ = 0;
    std::array<OneShot, kMaxOneShots> oneShots_{};
    std::array<float, kChunkFrames> bus_{};
    float master_ = 1.0f;
    int64_t framesMixed_ = 0;
    float lastOutputPeak_ = 0;
    std::deque<PlayRecord> history_;
};

} // namespace hb
