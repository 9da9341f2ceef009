/*
 * Turns JSON recipes into samples and judges the sound by measurement: rms() for loudness in a
 * time window, pitchHz() for pitch, and exact comparison for repeatability. The library tests
 * cover loading whole files and how failures are counted and logged; the synth tests pass single
 * recipes to synthesizeClip(), mostly through make().
 */
#include "engine/audio/clip_synth.h"

#include "engine/log/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hb {
namespace {

using json = nlohmann::json;

const std::string kClipsFile = std::string(HB_CONTENT_DIR) + "/audio/clips.json";

// Root mean square of the samples in [from, to). The end is clamped to the clip, so the default
// means "to the end", and an empty range gives 0 instead of dividing by zero. A window lying past
// the end therefore reads as silence.
double rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// A failed recipe is reported here without ending the test, so the returned clip may be null;
// callers assert on it before reading samples.
ClipRef make(const json& recipe) {
    SynthResult r = synthesizeClip("test", recipe);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.clip;
}

TEST(ClipLibrary, EveryGameClipSynthesizesWithSoundAndTheRightLength) {
    std::ifstream in(kClipsFile);
    ASSERT_TRUE(in) << kClipsFile;
    // Parsed separately from the library, so that lengths and loop flags below are compared with
    // the recipe itself and not with what the loader made of it.
    const json recipes = json::parse(in);

    LogCapture log;
    ClipLibrary lib;
    const ClipLibrary::LoadReport report = lib.loadFile(kClipsFile);
    EXPECT_TRUE(report.fileRead);
    EXPECT_EQ(report.failed, 0);
    // Loading the shipped clips must not log even a warning.
    EXPECT_EQ(log.lines().size(), 0u);

    // The clip slots every scene's clip holder fills.
    for (const char* slot :
         {"MainMenuClip",     "GamePlayClip",   "GenericButtonClick", "LockButtonClick", "LevelFailedClip",
          "LevelSuccessClip", "LevelPasueClip", "LevelResumeClip",    "BroomClip",       "JumpClip",
          "FightClip",        "BellsClip",      "GlassBreakClip",     "TaskDoneClip",    "AcidClip",
          "PickClip",         "DropClip",       "GlassDoorOpenClip",  "GarageDoorOpen",  "WoodenDoorOpen",
          "WaterEnterClip",   "WaterLoopClip",  "CoinsClip"})
        EXPECT_TRUE(lib.contains(slot)) << slot;

    for (const std::string& name : lib.names()) {
        SCOPED_TRACE(name);
        const ClipRef clip = lib.get(name);
        const std::vector<float>& s = clip->samples();
        EXPECT_EQ(clip->frames(), std::lround(recipes[name]["duration"].get<double>() * kAudioSampleRate));
        EXPECT_TRUE(std::all_of(s.begin(), s.end(),
                                [](float x) { return std::isfinite(x) && std::fabs(x) <= 1.0f; }));
        // A clip of the right length could still be silent; this lower bound rules that out.
        EXPECT_GT(rms(s), 0.01);
        if (recipes[name].value("loop", false)) {
            // A seamless loop: the jump from the last sample to the first is no bigger than the
            // jumps inside the clip.
            float biggest = 0;
            // Starts at 1 because each step looks back one sample. The biggest inner jump is the
            // yardstick, so a noisy clip may have a larger seam than a smooth one.
            for (size_t i = 1; i < s.size(); ++i)
                biggest = std::max(biggest, std::fabs(s[i] - s[i - 1]));
            EXPECT_LE(std::fabs(s.front() - s.back()), biggest);
        }
    }
}

TEST(ClipLibrary, BrokenRecipeLogsOneErrorAndTheOthersStillLoad) {
    const char* text = R"({
        "_about": "authors' note, skipped",
        "Good": {"duration": 0.2, "layers": [{"wave": "sine", "freq": 440}]},
        "Bad": {"duration": 0.2, "layers": [{"wave": "kazoo", "freq": 440}]},
        "AlsoGood": {"duration": 0.1, "layers": [{"wave": "noise", "decay": 0.02}]}
    })";
    LogCapture log;
    ClipLibrary lib;
    const ClipLibrary::LoadReport report = lib.loadText(text, "clips.json");
    // Of the four keys, "_about" counts neither as loaded nor as failed, which leaves two good
    // recipes and one bad.
    EXPECT_EQ(report.loaded, 2);
    EXPECT_EQ(report.failed, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    // The single log line has to name the file, the clip and the offending value, so that a
    // content author can find the mistake.
    EXPECT_NE(log.lines()[0].text.find("clips.json"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("'Bad'"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("kazoo"), std::string::npos);
    EXPECT_NE(lib.get("Good"), nullptr);
    EXPECT_NE(lib.get("AlsoGood"), nullptr);
    EXPECT_EQ(lib.size(), 2);
}

TEST(ClipLibrary, BadJsonMissingFileAndUnknownNamesAreReportedNotFatal) {
    LogCapture log;
    ClipLibrary lib;
    // The text stops in the middle of an object, so parsing fails; fileRead is false for this just
    // as for a file that does not exist.
    EXPECT_FALSE(lib.loadText("{\"Clip\": {\"duration\": ", "broken.json").fileRead);
    EXPECT_FALSE(lib.loadFile("/nonexistent/clips.json").fileRead);
    EXPECT_EQ(log.count("broken.json"), 1);
    EXPECT_EQ(log.count("/nonexistent/clips.json"), 1);
    // Looking up an unknown name gives null and logs the name, so a caller has to cope with a null
    // clip.
    EXPECT_EQ(lib.get("JumpClip"), nullptr);
    EXPECT_EQ(log.count("no clip named 'JumpClip'"), 1);
}

TEST(ClipSynth, BadRecipesNameTheirFault) {
    struct Case {
        const char* recipe;
        const char* error;
    };
    // Each error is matched as a fragment, so the rest of the wording may change. Layers and notes
    // are counted from 1 in messages. In the repeat case the starts are 0, 0.3, 0.6, 0.9 and 1.2
    // s, and the last lies beyond the 1 s clip.
    const Case cases[] = {
        {R"({"layers": [{"freq": 440}]})", "'duration'"},
        {R"({"duration": 1, "layers": []})", "'layers'"},
        {R"({"duration": 1, "layers": [{"freq": 440, "volume": 1}]})", "layer 1: unknown field 'volume'"},
        {R"({"duration": 1, "layers": [{"freq": 440}, {"wave": "square"}]})", "layer 2: a tone needs 'freq'"},
        {R"({"duration": 1, "layers": [{"freq": -5}]})", "'freq' must be a number"},
        {R"({"duration": 1, "layers": [{"pattern": "C4 H4"}]})", "'H4' is not a note"},
        {R"({"duration": 1, "layers": [{"pattern": ". - C4"}]})", "'-' holds nothing"},
        {R"({"duration": 1, "layers": [{"freq": 440, "repeat": 5, "every": 0.3}]})", "after the clip ends"},
        {R"({"duration": 1, "layers": [{"notes": [[0, 0.5]]}]})", "'notes' item 1"},
        {R"({"duration": 1, "layers": [{"freq": 440, "adsr": [0, 0, 1, 0], "decay": 0.1}]})",
         "either 'adsr'"},
        {R"({"duration": 0.5, "layers": [{"notes": [[0, 60, 60, 1], [0, 60, 60, 1]]}]})", "too much"},
        {R"([1, 2])", "must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        const SynthResult r = synthesizeClip("x", json::parse(c.recipe));
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// Counts upward zero crossings per second: the pitch of a plain tone.
double pitchHz(const std::vector<float>& s) {
    int crossings = 0;
    // Going from below zero to zero or above happens once per cycle of a plain tone. A cycle
    // already under way at the first sample is not counted, so one second of 440 Hz can read as
    // 439; the caller's tolerance of 2 Hz absorbs this.
    for (size_t i = 1; i < s.size(); ++i)
        crossings += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    return crossings * double(kAudioSampleRate) / double(s.size());
}

TEST(ClipSynth, PitchComesFromFreqNoteOrPattern) {
    // Five spellings of the same A at 440 Hz: note 69 is that A in MIDI numbering, and 57
    // transposed by 12 gives 69 again. The pattern's one step lasts one beat at 60 bpm, which is
    // the whole second. The flat envelope keeps the tone sounding so that crossings can be
    // counted.
    const char* layers[] = {
        R"({"freq": 440, "adsr": [0, 0, 1, 0]})",
        R"({"note": 69, "adsr": [0, 0, 1, 0]})",
        R"({"pattern": "A4", "bpm": 60, "stepBeats": 1, "adsr": [0, 0, 1, 0]})",
        R"({"notes": [[0, 1, 57, 1]], "transpose": 12, "adsr": [0, 0, 1, 0]})",
        R"({"wave": "square", "freq": 440, "adsr": [0, 0, 1, 0]})",
    };
    for (const char* layer : layers) {
        SCOPED_TRACE(layer);
        const ClipRef clip = make(json{{"duration", 1.0}, {"layers", json::array({json::parse(layer)})}});
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(pitchHz(clip->samples()), 440.0, 2.0);
    }
}

TEST(ClipSynth, PatternStepsRestsAndHoldsLandOnTheBeat) {
    // 120 bpm, eighth-note steps: 0.25 s each. Sounding 0..0.5 (held), rest, sounding 0.75..1.
    const ClipRef clip = make(json::parse(R"({"duration": 1.0, "layers": [
        {"wave": "triangle", "pattern": "C4 - . E4", "bpm": 120, "adsr": [0.005, 0, 1, 0.005]}]})"));
    ASSERT_NE(clip, nullptr);
    const std::vector<float>& s = clip->samples();
    // One step in samples: 44100 / 4 = 11025, matching 0.25 s.
    const size_t q = kAudioSampleRate / 4;
    EXPECT_GT(rms(s, 0, q), 0.1);
    EXPECT_GT(rms(s, q, 2 * q), 0.1) << "'-' holds C4 through the second step";
    // The rest is measured from 50 samples in, about 1 ms, to allow for rounding at the edge. The
    // 5 ms release is about 220 samples, so it must already be practically over when the rest
    // begins.
    EXPECT_LT(rms(s, 2 * q + 50, 3 * q), 1e-6);
    EXPECT_GT(rms(s, 3 * q, 4 * q), 0.1);
}

TEST(ClipSynth, LoopingClipCarriesTailsAcrossTheSeam) {
    // A note that starts near the end of a loop rings on at its start; without loop it is cut.
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        const ClipRef clip =
            make(json{{"duration", 1.0},
                      {"loop", loop},
                      {"layers", json::parse(R"([{"freq": 300, "start": 0.9, "length": 0.3}])")}});
        ASSERT_NE(clip, nullptr);
        // The note runs from 0.9 to 1.2 s, so 0.2 s of it lies past the end. Wrapped round, that
        // fills the whole 0.1 s window measured here; without the loop the window must be exactly
        // zero.
        const double head = rms(clip->samples(), 0, kAudioSampleRate / 10);
        if (loop)
            EXPECT_GT(head, 0.1);
        else
            EXPECT_EQ(head, 0.0);
    }
}

TEST(ClipSynth, NoiseIsTheSameEveryTime) {
    // One layer leaves the seed out and the other sets it, so both ways of seeding have to be
    // repeatable.
    const json recipe = json::parse(R"({"duration": 0.3, "layers": [
        {"wave": "noise", "decay": 0.1, "lowpass": 3000, "highpass": 400},
        {"wave": "noise", "freq": 200, "seed": 7, "adsr": [0.01, 0.1, 0.3, 0.1]}]})");
    const ClipRef a = make(recipe);
    const ClipRef b = make(recipe);
    ASSERT_TRUE(a && b);
    // Compares sample by sample with no tolerance; the loudness check after it keeps two silent
    // clips from passing.
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_GT(rms(a->samples()), 0.01);
}

} // namespace
} // namespace hb
