// audio_device: what pulls sound out of the Mixer and keeps audio time moving.
// SdlAudioDevice plays through the sound card (float32 stereo at kAudioSampleRate; SDL's thread
// calls Mixer::mix). NullAudioDevice has no hardware: the frame loop calls advance(seconds) and
// it mixes exactly that much into a scratch buffer, so audio time and the play history move as
// they would with a real device (headless runs, tests, machines without sound).
// The frame loop calls advance() on whichever device it got; the SDL device ignores it.
// A device keeps a reference to its Mixer: the Mixer must outlive the device.
// Depends on mixer, the SDL library (sdl_library.h: opened by the first SdlAudioDevice::open,
// never by a headless run) and the log module.
#pragma once

#include "engine/audio/mixer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hb {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // "sdl" or "null".
    virtual const char* kind() const = 0;
    // Frame-loop hook: SECONDS of unscaled time have passed since the last call.
    virtual void advance(double seconds) = 0;
};

class NullAudioDevice final : public AudioDevice {
public:
    // MEASURELEVELS off: nobody listens (a headless run), so the voices only move on in time
    // (Mixer::advance) and the sources' levels are not measured.
    explicit NullAudioDevice(Mixer& mixer, bool measureLevels = true);
    const char* kind() const override { return "null"; }
    // Mixes SECONDS (>= 0; negative or NaN is ignored) of audio. Fractions of a frame carry
    // over to the next call, so 60 calls of 1/60 s mix exactly kAudioSampleRate frames.
    void advance(double seconds) override;
    int64_t framesAdvanced() const { return frames_; }

private:
    static constexpr int kScratchFrames = 1024;
    Mixer& mixer_;
    std::vector<float> scratch_;
    double pendingFrames_ = 0;
    int64_t frames_ = 0;
    bool measureLevels_ = true;
};

class SdlAudioDevice final : public AudioDevice {
public:
    // Opens the default output device and starts pulling from MIXER. Returns null and sets
    // ERROR when the SDL library is missing, SDL audio cannot start or no device opens.
    static std::unique_ptr<SdlAudioDevice> open(Mixer& mixer, std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    const char* kind() const override { return "sdl"; }
    void advance(double) override {}

private:
    SdlAudioDevice(Mixer& mixer, uint32_t device);
    static void callback(void* user, uint8_t* stream, int bytes);
    Mixer& mixer_;
    uint32_t device_ = 0;
};

// The device for this run: the null device when HEADLESS or when SDL audio cannot open (then
// with one info line saying why). Never returns null.
std::unique_ptr<AudioDevice> openAudioDevice(Mixer& mixer, bool headless);

} // namespace hb
