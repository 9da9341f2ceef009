/*
 * Plays flat clips through a Mixer and reads levels, positions and play history back. Calls such
 * as play() and setEnabled() change voices at once, but mixer time moves only in mix() or
 * advance(), so tests alternate between commands and run(). Because a flat clip adds a constant,
 * expected peaks are plain sums and products. The last test checks that advance() keeps the same
 * time as mix() without producing sound.
 */
#include "engine/audio/mixer.h"

#include "engine/log/log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace hb {
namespace {

// A flat clip makes levels easy to read: every voice adds exactly LEVEL.
ClipRef flatClip(const char* name, double seconds, float level = 0.25f) {
    return makeClip(name, std::vector<float>(static_cast<size_t>(seconds * kAudioSampleRate), level));
}

class MixerTest : public ::testing::Test {
protected:
    // Mixes SECONDS in one call and returns the stereo buffer.
    std::vector<float> run(double seconds) {
        // Stereo is interleaved, two floats per frame, while mix() is told the number of frames;
        // hence the doubling here and the halving in the call.
        std::vector<float> out(2 * static_cast<size_t>(seconds * kAudioSampleRate));
        mixer.mix(out.data(), static_cast<int>(out.size() / 2));
        return out;
    }

    // Declared before src, whose initializer calls createSource() on it. GoogleTest builds a new
    // fixture for each test, so mixer time and history start out empty.
    Mixer mixer;
    AudioSourceId src = mixer.createSource();
};

TEST_F(MixerTest, OneShotsOverlapEachOtherAndTheMainVoiceUntilStop) {
    ClipRef music = flatClip("music", 1.0);
    ClipRef ding = flatClip("ding", 0.5);
    mixer.setClip(src, music);
    mixer.play(src);
    mixer.playOneShot(src, ding);
    mixer.playOneShot(src, ding, 0.5f);
    run(0.1);
    // Main voice 0.25 + one-shot 0.25 + half-volume one-shot 0.125.
    EXPECT_NEAR(mixer.levels(src).lastPeak, 0.625f, 1e-6);
    EXPECT_EQ(mixer.clip(src), music) << "one-shots leave the source's clip alone";

    mixer.stop(src);
    EXPECT_FALSE(mixer.isPlaying(src));
    run(0.1);
    // stop() ends the one-shots along with the main voice; otherwise the 0.5 s dings would still
    // be sounding here.
    EXPECT_EQ(mixer.levels(src).lastSoundedFrames, 0);
}

TEST_F(MixerTest, OneShotEndsOnItsOwnAndIsPlayingFollowsIt) {
    mixer.playOneShot(src, flatClip("ding", 0.2));
    EXPECT_TRUE(mixer.isPlaying(src));
    run(0.1);
    EXPECT_TRUE(mixer.isPlaying(src));
    // Brings the total to 0.25 s, past the clip's 0.2 s. The frame count must stop at the clip's
    // end, partway through this call.
    run(0.15);
    EXPECT_FALSE(mixer.isPlaying(src));
    EXPECT_EQ(mixer.levels(src).totalSoundedFrames, static_cast<int64_t>(0.2 * kAudioSampleRate));
}

TEST_F(MixerTest, DisabledSourceIsSilentAndReenablingRestartsFromTheBeginning) {
    mixer.setClip(src, flatClip("music", 2.0));
    mixer.setLoop(src, true);
    mixer.play(src);
    run(0.5);
    EXPECT_NEAR(mixer.playbackSeconds(src), 0.5, 1e-3);

    mixer.setEnabled(src, false);
    // Neither request may start a voice or add to the history while the source is disabled, so the
    // count stays at the one record from the first play().
    mixer.play(src);
    mixer.playOneShot(src, flatClip("ding", 0.5));
    const size_t recordsWhileDisabled = mixer.history().size();
    run(0.5);
    EXPECT_FALSE(mixer.isPlaying(src));
    EXPECT_EQ(mixer.levels(src).lastSoundedFrames, 0);
    EXPECT_EQ(recordsWhileDisabled, 1u) << "play requests on a disabled source start nothing";

    mixer.setEnabled(src, true);
    EXPECT_TRUE(mixer.isPlaying(src));
    // Playback restarts at 0 rather than resuming at 0.5 s, and the restart is a new voice with
    // its own history record. The ding asked for while disabled is not made up for, which is why
    // there are two records and not three.
    EXPECT_EQ(mixer.playbackSeconds(src), 0.0);
    ASSERT_EQ(mixer.history().size(), 2u);
    EXPECT_EQ(mixer.history().back().clip, "music");
    run(0.1);
    EXPECT_GT(mixer.levels(src).lastSoundedFrames, 0);
}

TEST_F(MixerTest, ReenablingWithoutPlayWhenEnabledStaysQuiet) {
    mixer.setClip(src, flatClip("music", 1.0));
    // With this off, enabling the source does not start its clip. The previous test gets its
    // restart without setting it, so on is the default.
    mixer.setPlayWhenEnabled(src, false);
    mixer.setEnabled(src, false);
    mixer.setEnabled(src, true);
    EXPECT_FALSE(mixer.isPlaying(src));
    EXPECT_TRUE(mixer.history().empty());
}

TEST_F(MixerTest, LoopingVoiceOutlastsItsClipAndAPlainOneEnds) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        const AudioSourceId s = mixer.createSource();
        mixer.setClip(s, flatClip("clip", 0.1));
        mixer.setLoop(s, loop);
        mixer.play(s);
        run(0.35);
        EXPECT_EQ(mixer.isPlaying(s), loop);
        const int64_t sounded = mixer.levels(s).totalSoundedFrames;
        // In 0.35 s the looping voice sounds throughout, three and a half passes of its clip,
        // while the plain one ends after 0.1 s × 44100 = 4410 frames. The cast repeats the one in
        // run(), so both cut off fractions alike.
        EXPECT_EQ(sounded, loop ? static_cast<int64_t>(0.35 * kAudioSampleRate) : int64_t{4410});
        mixer.destroySource(s);
    }
}

TEST_F(MixerTest, VolumesClampIntoZeroToOne) {
    struct Case {
        float in, out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    // NaN fails ordinary comparisons, so a plain clamp could let it through; it has to become 0,
    // which is silence.
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.5f, 0.5f}, Case{nan, 0.0f}}) {
        mixer.setVolume(src, c.in);
        mixer.setMasterVolume(c.in);
        EXPECT_EQ(mixer.volume(src), c.out) << c.in;
        EXPECT_EQ(mixer.masterVolume(), c.out) << c.in;
    }
    // One message from the source volume and one from the master volume; values merely out of
    // range are clamped without this message.
    EXPECT_EQ(log.count("not a number"), 2);

    // Source and master volume multiply.
    mixer.setVolume(src, 0.5f);
    mixer.setMasterVolume(0.5f);
    mixer.playOneShot(src, flatClip("ding", 0.2, 0.8f));
    run(0.05);
    // 0.8 in the clip × 0.5 source volume × 0.5 master volume = 0.2.
    EXPECT_NEAR(mixer.levels(src).lastPeak, 0.2f, 1e-6);
}

TEST_F(MixerTest, StaleHandleIsHarmlessAfterItsSlotIsReused) {
    const AudioSourceId old = src;
    mixer.destroySource(old);
    const AudioSourceId fresh = mixer.createSource();
    ASSERT_EQ(fresh.index1, old.index1) << "the slot is reused, so only the generation tells them apart";
    EXPECT_FALSE(mixer.isValid(old));
    EXPECT_TRUE(mixer.isValid(fresh));

    // Each call goes through the old handle to the slot that now belongs to the new source. If
    // only the index were checked, these would change its volume, clip and voices, or destroy it.
    mixer.setVolume(old, 0.1f);
    mixer.setClip(old, flatClip("x", 0.1));
    mixer.play(old);
    mixer.playOneShot(old, flatClip("y", 0.1));
    mixer.destroySource(old);
    EXPECT_TRUE(mixer.isValid(fresh));
    EXPECT_EQ(mixer.volume(fresh), 1.0f);
    EXPECT_EQ(mixer.clip(fresh), nullptr);
    EXPECT_FALSE(mixer.isPlaying(fresh));
    EXPECT_FALSE(mixer.isPlaying(old));
    EXPECT_EQ(mixer.sourceCount(), 1);
    // A default-constructed handle refers to no source, so it can serve as "none".
    EXPECT_FALSE(mixer.isValid(AudioSourceId{}));
}

TEST_F(MixerTest, LoudOverlapsStayInsideFullScale) {
    ClipRef loud = flatClip("loud", 0.2, 0.9f);
    // Ten voices of 0.9 add up to 9.0, far beyond full scale. The output must stay within 1 and
    // still peak above 0.95, so turning everything down too far fails as well.
    for (int i = 0; i < 10; ++i)
        mixer.playOneShot(src, loud);
    const std::vector<float> out = run(0.1);
    for (float s : out)
        ASSERT_LE(std::fabs(s), 1.0f);
    EXPECT_GT(mixer.lastOutputPeak(), 0.95f);
}

TEST_F(MixerTest, HistoryRecordsEachVoiceStartWithMixerTime) {
    const AudioSourceId other = mixer.createSource();
    mixer.setClip(src, flatClip("music", 1.0));
    mixer.play(src);
    run(0.25);
    mixer.playOneShot(other, flatClip("ding", 0.1));
    // A copy, so the records checked below do not change as more voices start.
    const std::vector<PlayRecord> h = mixer.history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].source, src);
    EXPECT_EQ(h[0].clip, "music");
    EXPECT_EQ(h[0].time, 0.0);
    EXPECT_FALSE(h[0].oneShot);
    EXPECT_EQ(h[1].source, other);
    EXPECT_EQ(h[1].clip, "ding");
    EXPECT_DOUBLE_EQ(h[1].time, 0.25);
    EXPECT_TRUE(h[1].oneShot);

    ClipRef tick = flatClip("tick", 0.01);
    // Goes past the capacity on purpose: the history holds at its limit instead of growing with
    // the length of the session.
    for (int i = 0; i < Mixer::kHistoryCapacity + 10; ++i)
        mixer.playOneShot(src, tick);
    EXPECT_EQ(mixer.history().size(), static_cast<size_t>(Mixer::kHistoryCapacity));
}

// A run nobody listens to only moves the voices on: after the same steps, the same voices play at
// the same places, loops wrap and ended voices stop, as if every frame had been mixed.
TEST(MixerAdvance, KeepsTheVoicesTimeAsMixingWould) {
    ClipRef music = flatClip("music", 0.3);
    ClipRef ding = flatClip("ding", 0.05);
    ClipRef tone = flatClip("tone", 0.2);
    Mixer mixed, advanced;
    struct Voices {
        // The third source carries two one-shots of different lengths, so it counts as playing
        // until the longer one ends.
        AudioSourceId looped, once, shots;
    };
    auto setUp = [&](Mixer& m) {
        Voices v{m.createSource(), m.createSource(), m.createSource()};
        m.setClip(v.looped, music);
        m.setLoop(v.looped, true);
        m.play(v.looped);
        m.setClip(v.once, tone);
        m.play(v.once);
        m.playOneShot(v.shots, ding);
        m.playOneShot(v.shots, tone);
        return v;
    };
    const Voices a = setUp(mixed), b = setUp(advanced);
    // Uneven steps put the ends of clips inside a step. The 2205-frame ding ends during the fourth
    // step, the 8820-frame tone during the fifth, and the 13230-frame loop wraps in the fifth and
    // again in the seventh. The total is 27191 frames, which leaves the loop 731 frames into its
    // third pass.
    const int steps[] = {735, 1024, 1, 2205, 13230, 735, 8820, 441};
    // Sized for the largest step, in stereo; a longer step added above needs a bigger buffer.
    std::vector<float> out(2 * 13230);
    for (int frames : steps) {
        mixed.mix(out.data(), frames);
        advanced.advance(frames);
        SCOPED_TRACE(frames);
        EXPECT_DOUBLE_EQ(advanced.secondsMixed(), mixed.secondsMixed());
        // In each pair the first handle belongs to the mixed mixer and the second to the advanced
        // one; they must not be swapped, since a handle has meaning only in the mixer that made
        // it.
        for (auto [x, y] : {std::pair{a.looped, b.looped}, {a.once, b.once}, {a.shots, b.shots}}) {
            EXPECT_EQ(advanced.isPlaying(y), mixed.isPlaying(x));
            EXPECT_DOUBLE_EQ(advanced.playbackSeconds(y), mixed.playbackSeconds(x));
        }
    }
    EXPECT_TRUE(advanced.isPlaying(b.looped));
    EXPECT_FALSE(advanced.isPlaying(b.once));
    EXPECT_FALSE(advanced.isPlaying(b.shots));
    EXPECT_EQ(advanced.levels(b.looped).lastPeak, 0.0f) << "nothing measured";
}

} // namespace
} // namespace hb
