// audio/audio_source: a scene component that owns one mixer source, and the audio module that
// owns the mixer, the device and the clip library of the run.
//
// Content fields of AudioSource: "clip" (a clip name from content/audio/clips.json), "loop",
// "volume" (0..1), "playOnAwake" (plays when enabled; default true). Disabling the component
// silences it; enabling it again with playOnAwake restarts its clip from the beginning.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/module.h"

#include <memory>

namespace hb {

class AudioSystem : public Module {
public:
    AudioSystem();
    ~AudioSystem() override;
    int order() const override { return 900; }
    // Opens the device (null device when headless or when none opens) and loads the clips.
    void start(bool headless);
    void endFrame(float unscaledDt) override;
    Mixer& mixer() { return mixer_; }
    ClipLibrary& clips();
    AudioDevice* device() { return device_.get(); }

private:
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    bool started_ = false;
};

// The clip library of the run (loaded from content on first use).
ClipLibrary& clipLibrary();

class AudioSource : public Behaviour {
public:
    ClipRef clip;
    bool loop = false;
    float volume = 1;
    bool playOnAwake = true;

    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void play();
    void stop();
    void playOneShot(const ClipRef& c, float volumeScale = 1);
    bool isPlaying() const;
    void setClip(ClipRef c);
    void setLoop(bool on);
    void setVolume(float v);
    AudioSourceId id() const { return id_; }

private:
    void push(); // fields → mixer source
    AudioSourceId id_;
};

// Clips in content are named: "clip": "JumpClip".
template <>
struct FieldCodec<ClipRef> {
    static bool read(const Json& j, ClipRef& out, FieldContext& cx);
    static Json write(const ClipRef& c);
};

} // namespace hb
