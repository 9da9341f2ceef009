/*
 * Drives a Mixer through an audio device and reads the result back from the mixer. The null device
 * has no clock, so audio time passes only through advance(), while the SDL device is drained by
 * its own callback thread and has to be polled. In each test the mixer is declared before the
 * device that refers to it, so it is destroyed after it.
 */
#include "engine/audio/audio_device.h"

#include "engine/log/log.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>

namespace hb {
namespace {

ClipRef flatClip(const char* name, double seconds) {
    return makeClip(name, std::vector<float>(static_cast<size_t>(seconds * kAudioSampleRate), 0.25f));
}

TEST(NullAudioDevice, FrameStepsMoveAudioTimeAndHistoryAsARealDeviceWould) {
    Mixer mixer;
    NullAudioDevice device(mixer);
    const AudioSourceId src = mixer.createSource();
    mixer.setClip(src, flatClip("jump", 0.2));

    // At 44100 Hz a step of 1/60 s is 735 frames, so 30 steps give 22050 frames, or 0.5 s. The
    // exact comparison fails if rounding loses even one frame.
    for (int i = 0; i < 30; ++i)
        device.advance(1.0 / 60);
    EXPECT_EQ(device.framesAdvanced(), kAudioSampleRate / 2);
    EXPECT_DOUBLE_EQ(mixer.secondsMixed(), 0.5);

    mixer.play(src);
    for (int i = 0; i < 6; ++i)
        device.advance(1.0 / 60);
    EXPECT_TRUE(mixer.isPlaying(src)) << "0.1 s into a 0.2 s clip";
    for (int i = 0; i < 30; ++i)
        device.advance(1.0 / 60);
    EXPECT_FALSE(mixer.isPlaying(src));
    // Counting stops at the clip's end: 36 steps after play() cover 0.6 s, yet only the clip's
    // 8820 frames sounded.
    EXPECT_EQ(mixer.levels(src).totalSoundedFrames, static_cast<int64_t>(0.2 * kAudioSampleRate));
    EXPECT_EQ(device.framesAdvanced(), 66 * kAudioSampleRate / 60);

    ASSERT_EQ(mixer.history().size(), 1u);
    EXPECT_EQ(mixer.history()[0].clip, "jump");
    EXPECT_DOUBLE_EQ(mixer.history()[0].time, 0.5);
}

TEST(NullAudioDevice, IgnoresNegativeAndNonFiniteSteps) {
    Mixer mixer;
    NullAudioDevice device(mixer);
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        device.advance(bad);
    EXPECT_EQ(mixer.secondsMixed(), 0.0);
}

TEST(OpenAudioDevice, HeadlessGetsTheNullDeviceWithOneInfoLine) {
    Mixer mixer;
    LogCapture log;
    auto device = openAudioDevice(mixer, true);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->kind(), "null");
    EXPECT_EQ(log.count("null device"), 1);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied at once, because the setenv() below may invalidate the pointer getenv() returned.
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// SDL's dummy driver runs the real callback thread without sound hardware.
TEST(OpenAudioDevice, SdlDevicePullsFromTheMixer) {
    // Must be set before openAudioDevice(), and stays set until the device is gone.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Mixer mixer;
    auto device = openAudioDevice(mixer, false);
    ASSERT_NE(device, nullptr);
    if (std::string(device->kind()) != "sdl") GTEST_SKIP() << "SDL audio could not open here";
    // Waits at most 200 × 10 ms = 2 s, and leaves as soon as the callback has mixed something.
    for (int i = 0; i < 200 && mixer.secondsMixed() == 0.0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(mixer.secondsMixed(), 0.0);
}

} // namespace
} // namespace hb
