/*
 * Drives a Mixer either from SDL's audio callback or from the frame loop. openAudioDevice picks
 * the route: headless runs get the null device at once, others try SDL first and fall back to the
 * null device with the reason logged. The null device turns elapsed seconds into whole frames,
 * while the SDL one ignores the frame loop and mixes whenever SDL asks for a buffer.
 */
#include "engine/audio/audio_device.h"

#include "engine/log/log.h"
#include "engine/sdl/sdl_library.h"

#include <algorithm>
#include <cmath>

namespace hb {

NullAudioDevice::NullAudioDevice(Mixer& mixer, bool measureLevels)
    : mixer_(mixer), scratch_(measureLevels ? 2 * kScratchFrames : 0), measureLevels_(measureLevels) {}

void NullAudioDevice::advance(double seconds) {
    // The negated test also rejects NaN; infinity must go too, since it has no int64_t value to
    // convert to.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    pendingFrames_ += seconds * kAudioSampleRate;
    // The small bias keeps 1/60 s steps from losing a frame to rounding.
    const auto whole = static_cast<int64_t>(std::floor(pendingFrames_ + 1e-6));
    if (whole <= 0) return;
    // May leave a tiny negative remainder when the bias rounded up: 734.9999999 counts as 735 and
    // carries -0.0000001, so the total does not drift.
    pendingFrames_ -= static_cast<double>(whole);
    if (!measureLevels_) {
        for (int64_t left = whole; left > 0;) {
            const int n = static_cast<int>(std::min<int64_t>(left, INT32_MAX));
            mixer_.advance(n);
            left -= n;
        }
        frames_ += whole;
        return;
    }
    // The scratch buffer holds 1024 stereo frames, so 2500 frames go as 1024, 1024 and 452.
    for (int64_t left = whole; left > 0;) {
        const int n = static_cast<int>(std::min<int64_t>(left, kScratchFrames));
        mixer_.mix(scratch_.data(), n);
        left -= n;
    }
    frames_ += whole;
}

SdlAudioDevice::SdlAudioDevice(Mixer& mixer, uint32_t device) : mixer_(mixer), device_(device) {}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Mixer& mixer, std::string& error) {
    const SdlApi* sdl = sdlLibrary();
    if (!sdl) {
        error = fmt::format("SDL audio did not start: {} did not load", kSdlLibraryName);
        return nullptr;
    }
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = fmt::format("SDL audio did not start: {}", sdl->GetError());
        return nullptr;
    }
    // The device object exists before SDL can call back, so the callback always has its mixer.
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(mixer, 0));
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = dev.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID id = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = fmt::format("no audio output device: {}", sdl->GetError());
        // Balances InitSubSystem here, because the destructor skips its cleanup while device_ is
        // 0.
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    dev->device_ = id;
    // SDL opens devices paused, so callbacks begin only after this call.
    sdl->PauseAudioDevice(id, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    // A device that opened had the library loaded.
    if (device_ != 0) {
        const SdlApi* sdl = sdlLibraryIfLoaded();
        // Closing comes first: it ends the callbacks that still use this object.
        sdl->CloseAudioDevice(device_);
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::callback(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // One stereo float frame is 8 bytes, so 8192 bytes ask for 1024 frames.
    self->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::unique_ptr<AudioDevice> openAudioDevice(Mixer& mixer, bool headless) {
    if (headless) {
        logInfo("audio: headless run, the null device keeps the voices' time without mixing");
        return std::make_unique<NullAudioDevice>(mixer, false);
    }
    std::string error;
    if (auto dev = SdlAudioDevice::open(mixer, error)) {
        const char* driver = sdlLibraryIfLoaded()->GetCurrentAudioDriver();
        logInfo("audio: playing through {}", driver ? driver : "SDL");
        return dev;
    }
    logInfo("audio: {}; mixing into the null device", error);
    // Unlike the headless case, this one really mixes, so levels are still measured.
    return std::make_unique<NullAudioDevice>(mixer);
}

} // namespace hb
