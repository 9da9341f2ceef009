// audio_clip: one immutable sound, shared by every voice that plays it.
// Mono 32-bit float PCM at kAudioSampleRate. Made once (usually by the clip synthesizer) and handed
// around as ClipRef; a clip never changes after it is made, so the mixer thread reads it unlocked.
// Depends on the standard library only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

// Every clip and the mixer run at this rate (frames per second).
inline constexpr int kAudioSampleRate = 44100;

class AudioClip {
public:
    // SAMPLES are mono, nominally in -1..1, at kAudioSampleRate.
    AudioClip(std::string name, std::vector<float> samples);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    // Length in frames (one frame is one mono sample).
    int frames() const { return static_cast<int>(samples_.size()); }
    // Length in seconds.
    double seconds() const { return static_cast<double>(samples_.size()) / kAudioSampleRate; }

private:
    std::string name_;
    std::vector<float> samples_;
};

using ClipRef = std::shared_ptr<const AudioClip>;

inline ClipRef makeClip(std::string name, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

} // namespace hb
