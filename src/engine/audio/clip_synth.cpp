/*
 * Builds audio clips from JSON recipes by software synthesis. loadText() splits a document into
 * named recipes and spreads them over several threads. For each one, parseRecipe() checks the
 * fields and expands the layers into flat lists of tones; synthesize() then renders the tones into
 * a float buffer, filters the layers that ask for it, scales the sum and passes it to makeClip().
 * The first problem in a recipe is kept as an error string and drops that clip alone. Workers
 * share read-only input and an atomic counter, and write to separate result slots.
 */
#include "engine/audio/clip_synth.h"

#include "engine/log/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace hb {
namespace {

using json = nlohmann::json;

constexpr double kRate = kAudioSampleRate;
constexpr double kPi = 3.14159265358979323846;
// Limits the clip length and also the start, length, envelope and repeat times of a recipe, which
// keeps the sample counts computed from them small enough for int.
constexpr double kMaxDuration = 60.0;
constexpr double kNyquist = kRate / 2;
constexpr double kClickRamp = 0.002; // seconds of fade at the edges of a sound that would click

// ---- oscillators ----------------------------------------------------------------------------

constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;

// The table has one entry more than a cycle needs, so interpolation can read entry i + 1 at the
// last index without wrapping. Worker threads may get here together; initialisation of a local
// static runs once and the others wait for it.
const std::array<float, kSineSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[i] = static_cast<float>(std::sin(2 * kPi * i / kSineSize));
        return t;
    }();
    return table;
}

// PHASE in [0, 1).
inline float sine(const float* table, double phase) {
    // A phase of 0.25 gives x = 1024 and reads the crest, 1. A phase of exactly 1 would give index
    // 4096 and read past the table, so callers wrap it first.
    const double x = phase * kSineSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// Softens the jump of a saw or square edge so high notes do not alias into hiss.
inline double polyBlep(double t, double dt) {
    // T is the position in the cycle and DT the step per sample. The correction goes from -1 to 0
    // just after the edge and from 0 to 1 just before it, and is 0 elsewhere. A saw, 2t - 1 minus
    // this, therefore meets at 0 from both sides instead of jumping from 1 to -1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// xorshift32: tiny, fixed-seed, same sequence on every platform.
struct Rng {
    // Must not be zero: shifts and XOR turn zero into zero, and the sequence would stay there.
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to about -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(state) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

// ---- recipe model ---------------------------------------------------------------------------

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One note to render. In a finished layer, start already includes the layer's own start and the
// offset of its repeat. Equal f0 and f1 mean a steady pitch.
struct Tone {
    double start = 0;  // seconds into the clip
    double length = 0; // seconds
    double f0 = 0;     // Hz; 0 for plain white noise
    double f1 = 0;     // Hz at the end of the tone
    double velocity = 1;
};

struct Layer {
    Wave wave = Wave::Sine;
    double gain = 0.5;
    double duty = 0.5;
    bool expSweep = true;
    bool useExp = false; // exponential decay instead of ADSR
    // Attack seconds, decay seconds, sustain level, release seconds. The default holds full level
    // between two short ramps.
    double adsr[4] = {kClickRamp, 0, 1, kClickRamp};
    double attack = kClickRamp;
    double decay = 0.1;
    // Cutoffs in Hz. Zero in lowpass or highpass turns that filter off; zero in the matching "To"
    // field keeps its cutoff fixed.
    double lowpass = 0, lowpassTo = 0, highpass = 0, highpassTo = 0;
    // Rates are in Hz. vibDepth is in semitones either way, tremDepth is the share of the level
    // removed at the lowest point.
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    uint32_t seed = 0;
    std::vector<Tone> tones;
};

struct Recipe {
    int frames = 0;
    bool loop = false;
    double gain = 1;
    double peak = 0; // 0: no normalisation
    std::vector<Layer> layers;
};

// ---- strict field reading -------------------------------------------------------------------

// Reads fields of one JSON object, remembering the first problem; every getter is a no-op after it.
class Fields {
public:
    // The object and the error string are held by reference and must outlive the reader. A recipe
    // and its layers share one string, so a failure in a layer also stops the recipe.
    Fields(const json& obj, std::string where, std::string& error)
        : obj_(obj), where_(std::move(where)), error_(error) {}

    bool failed() const { return !error_.empty(); }
    bool has(const char* key) const { return obj_.contains(key); }
    void fail(const std::string& what) {
        if (error_.empty()) error_ = where_.empty() ? what : where_ + ": " + what;
    }
    void only(std::initializer_list<const char*> allowed) {
        // Rejecting unknown keys turns a misspelt field into an error instead of a silently used
        // default.
        for (auto it = obj_.begin(); it != obj_.end(); ++it) {
            bool known = false;
            for (const char* a : allowed)
                known = known || it.key() == a;
            if (!known) return fail(fmt::format("unknown field '{}'", it.key()));
        }
    }
    void number(const char* key, double& out, double lo, double hi) {
        // A missing field leaves OUT untouched, so callers put the default there before the call.
        // The other getters work the same way.
        if (failed() || !has(key)) return;
        const json& v = obj_[key];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
            return fail(fmt::format("'{}' must be a number in {}..{}", key, lo, hi));
        out = v.get<double>();
    }
    void integer(const char* key, int& out, int lo, int hi) {
        if (failed() || !has(key)) return;
        const json& v = obj_[key];
        // A value written as 4.0 is stored as floating point and is rejected here. The range is
        // checked in 64 bits, before the cast to int could cut a large value down.
        if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
            return fail(fmt::format("'{}' must be a whole number in {}..{}", key, lo, hi));
        out = static_cast<int>(v.get<int64_t>());
    }
    void boolean(const char* key, bool& out) {
        if (failed() || !has(key)) return;
        if (!obj_[key].is_boolean()) return fail(fmt::format("'{}' must be true or false", key));
        out = obj_[key].get<bool>();
    }
    void text(const char* key, std::string& out) {
        if (failed() || !has(key)) return;
        if (!obj_[key].is_string()) return fail(fmt::format("'{}' must be a string", key));
        out = obj_[key].get<std::string>();
    }
    // Fixed-size array of numbers, each checked against its own range.
    void numbers(const char* key, double* out, int count, const double* lo, const double* hi) {
        if (failed() || !has(key)) return;
        const json& v = obj_[key];
        if (!v.is_array() || static_cast<int>(v.size()) != count)
            return fail(fmt::format("'{}' must be a list of {} numbers", key, count));
        for (int i = 0; i < count; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) || v[i].get<double>() < lo[i] ||
                v[i].get<double>() > hi[i])
                return fail(fmt::format("'{}' item {} must be a number in {}..{}", key, i + 1, lo[i], hi[i]));
            // Items ahead of a bad one have already been written by the time it fails, so OUT is
            // not to be used after an error.
            out[i] = v[i].get<double>();
        }
    }
    const json& operator[](const char* key) const { return obj_[key]; }

private:
    const json& obj_;
    std::string where_;
    std::string& error_;
};

double midiToHz(double note) {
    // Note 69 is 440 Hz and 12 semitones double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// "C4", "F#3", "Bb2" (C4 = 60) or a plain MIDI number.
bool parseNote(const std::string& s, double& midi) {
    if (s.empty()) return false;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // The number must use up the whole token, so "60x" fails, while "60.5" passes as a pitch
        // between two keys.
        if (*end != '\0' || v < 0 || v > 127) return false;
        midi = v;
        return true;
    }
    // Semitones above C of the same octave, indexed from A, because octave numbers change at C and
    // not at A.
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semi = kSemis[letter - 'A'];
    size_t i = 1;
    // The first character is the note letter in either case, and a lower-case b after it is a
    // flat. "bb2" is thus B flat 2: 11 - 1 = 10.
    if (i < s.size() && (s[i] == '#' || s[i] == 'b')) semi += s[i++] == '#' ? 1 : -1;
    if (i >= s.size()) return false;
    const std::string octave = s.substr(i);
    // One digit or -1 is accepted, so the stoi below cannot throw.
    if (!(octave == "-1" || (octave.size() == 1 && octave[0] >= '0' && octave[0] <= '9'))) return false;
    // "F#3" gives 12 * 4 + 6 = 54. The range check still matters: "G9" is 127, but "A9" would be
    // 129.
    midi = 12.0 * (std::stoi(octave) + 1) + semi;
    return midi >= 0 && midi <= 127;
}

// Pattern text: one token per step; "." rests, "-" holds the previous note or chord, "|" is a
// bar line for the reader, notes of a chord are joined by "+".
void parsePattern(Fields& f, const std::string& pattern, double stepSeconds, std::vector<Tone>& out) {
    // With steps of 0.25 s, "C4 - . E4" becomes C4 at 0 s lasting 0.5 s and E4 at 0.75 s. Tones
    // are appended to OUT with times counted from the start of the pattern.
    std::istringstream in(pattern);
    std::string token;
    int step = 0;
    // Index of the first tone of the latest note or chord. A hold lengthens the tones from here to
    // the end of OUT, which covers all notes of a chord.
    size_t lastChordBegin = out.size();
    bool canHold = false;
    while (in >> token) {
        if (token == "|") continue;
        if (token == ".") {
            // A rest ends the note, so a "-" straight after it is an error and not a late
            // extension.
            canHold = false;
        } else if (token == "-") {
            if (!canHold) return f.fail(fmt::format("'pattern' step {}: '-' holds nothing", step + 1));
            for (size_t i = lastChordBegin; i < out.size(); ++i)
                out[i].length += stepSeconds;
        } else {
            lastChordBegin = out.size();
            std::string part;
            std::istringstream chord(token);
            while (std::getline(chord, part, '+')) {
                double midi = 0;
                if (!parseNote(part, midi))
                    return f.fail(fmt::format("'pattern' step {}: '{}' is not a note", step + 1, part));
                const double hz = midiToHz(midi);
                out.push_back(Tone{step * stepSeconds, stepSeconds, hz, hz, 1.0});
            }
            canHold = true;
        }
        // Bar lines skip this through the continue above, so they take no time and do not shift
        // the step numbers in error messages.
        ++step;
    }
    if (step == 0) f.fail("'pattern' has no steps");
}

bool parseWave(const std::string& s, Wave& w) {
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"saw", Wave::Saw},
                                                          {"triangle", Wave::Triangle},
                                                          {"noise", Wave::Noise}};
    for (const auto& [n, v] : kWaves) {
        if (s == n) {
            w = v;
            return true;
        }
    }
    return false;
}

void parseLayer(const json& j, int index, double duration, Layer& layer, std::string& error) {
    Fields f(j, fmt::format("layer {}", index + 1), error);
    if (!j.is_object()) return f.fail("must be an object");
    f.only({"about",      "wave",    "gain",    "start", "length",   "freq",    "note",      "to",
            "sweep",      "duty",    "adsr",    "decay", "attack",   "lowpass", "lowpassTo", "highpass",
            "highpassTo", "vibrato", "tremolo", "seed",  "repeat",   "every",   "arp",       "repeatGain",
            "transpose",  "notes",   "pattern", "bpm",   "stepBeats"});

    std::string wave = "sine";
    f.text("wave", wave);
    if (!f.failed() && !parseWave(wave, layer.wave))
        f.fail(fmt::format("'wave' must be sine, square, saw, triangle or noise, not '{}'", wave));
    f.number("gain", layer.gain, 0, 4);
    f.number("duty", layer.duty, 0.01, 0.99);
    std::string sweep = "exp";
    f.text("sweep", sweep);
    if (!f.failed() && sweep != "exp" && sweep != "linear") f.fail("'sweep' must be exp or linear");
    layer.expSweep = sweep == "exp";

    if (f.has("adsr") && f.has("decay")) f.fail("use either 'adsr' or 'decay', not both");
    const double adsrLo[4] = {0, 0, 0, 0};
    // The third item is the sustain level and stops at 1; the others are seconds.
    const double adsrHi[4] = {kMaxDuration, kMaxDuration, 1, kMaxDuration};
    f.numbers("adsr", layer.adsr, 4, adsrLo, adsrHi);
    // The presence of 'decay' selects the exponential envelope, even when its value equals the
    // default.
    if (f.has("decay")) {
        layer.useExp = true;
        f.number("decay", layer.decay, 0.0005, kMaxDuration);
        f.number("attack", layer.attack, 0, kMaxDuration);
    } else if (f.has("attack")) {
        f.fail("'attack' goes with 'decay'; ADSR sounds put it first in 'adsr'");
    }
    f.number("lowpass", layer.lowpass, 10, kNyquist);
    f.number("lowpassTo", layer.lowpassTo, 10, kNyquist);
    f.number("highpass", layer.highpass, 10, kNyquist);
    f.number("highpassTo", layer.highpassTo, 10, kNyquist);
    if (f.has("lowpassTo") && !f.has("lowpass")) f.fail("'lowpassTo' needs 'lowpass'");
    if (f.has("highpassTo") && !f.has("highpass")) f.fail("'highpassTo' needs 'highpass'");
    double pair[2] = {0, 0};
    const double vibLo[2] = {0, 0}, vibHi[2] = {100, 24};
    f.numbers("vibrato", pair, 2, vibLo, vibHi);
    layer.vibRate = pair[0];
    layer.vibDepth = pair[1];
    // PAIR still holds the vibrato values; without the reset, a layer with no 'tremolo' would take
    // them over.
    pair[0] = pair[1] = 0;
    const double tremLo[2] = {0, 0}, tremHi[2] = {100, 1};
    f.numbers("tremolo", pair, 2, tremLo, tremHi);
    layer.tremRate = pair[0];
    layer.tremDepth = pair[1];
    // Defaults to the layer's position, so two noise layers in one recipe differ unless they are
    // given the same seed.
    int seed = index + 1;
    f.integer("seed", seed, 0, 1 << 30);
    // Multiplying by an odd factor keeps different seeds apart and spreads neighbouring ones
    // widely. The next line replaces a zero result, which the generator could not leave.
    layer.seed = static_cast<uint32_t>(seed) * 2654435761u ^ 0x9E3779B9u;
    if (layer.seed == 0) layer.seed = 1;

    double start = 0;
    f.number("start", start, 0, kMaxDuration);
    double transpose = 0;
    f.number("transpose", transpose, -48, 48);
    int repeat = 1;
    f.integer("repeat", repeat, 1, 1024);
    double every = 0;
    f.number("every", every, 0, kMaxDuration);
    if (repeat > 1 && !f.has("every")) f.fail("'repeat' needs 'every' (seconds between repeats)");
    double repeatGain = 1;
    f.number("repeatGain", repeatGain, 0, 2);
    std::vector<double> arp;
    if (!f.failed() && f.has("arp")) {
        const json& a = f["arp"];
        if (!a.is_array() || a.empty()) f.fail("'arp' must be a list of semitone steps");
        for (size_t i = 0; !f.failed() && i < a.size(); ++i) {
            if (!a[i].is_number() || std::fabs(a[i].get<double>()) > 48)
                f.fail(fmt::format("'arp' item {} must be a number in -48..48", i + 1));
            else
                arp.push_back(a[i].get<double>());
        }
    }
    // The repeat loop indexes this list modulo its size, so it needs at least one entry; 0 means
    // no shift.
    if (arp.empty()) arp.push_back(0);
    if (f.failed()) return;

    // The unit the repeats copy: one tone, a note list or a pattern.
    std::vector<Tone> unit;
    const bool hasNotes = f.has("notes"), hasPattern = f.has("pattern");
    // A layer with none of these keys and neither notes nor pattern also ends up in the tone
    // branch. That is how white noise is written: it needs no pitch.
    const bool hasTone = f.has("freq") || f.has("note") || f.has("to") || f.has("length");
    if (int(hasNotes) + int(hasPattern) + int(hasTone) > 1)
        return f.fail("a layer is one of: a tone (freq/note), 'notes' or 'pattern'");
    if (!hasPattern && (f.has("bpm") || f.has("stepBeats")))
        return f.fail("'bpm' and 'stepBeats' go with 'pattern'");
    if (hasNotes) {
        const json& notes = f["notes"];
        if (!notes.is_array() || notes.empty() || notes.size() > 4096)
            return f.fail("'notes' must be a list of [start, duration, midiNote, velocity]");
        for (size_t i = 0; i < notes.size(); ++i) {
            const json& n = notes[i];
            // The types are checked before any get<double>(), which throws on a value that is not
            // a number.
            const bool shape = n.is_array() && (n.size() == 3 || n.size() == 4) &&
                               std::all_of(n.begin(), n.end(), [](const json& x) { return x.is_number(); });
            const std::string bad =
                fmt::format("'notes' item {} must be [start, duration, midiNote, velocity]", i + 1);
            if (!shape) return f.fail(bad);
            const double s = n[0].get<double>(), d = n[1].get<double>(), m = n[2].get<double>();
            const double v = n.size() == 4 ? n[3].get<double>() : 1.0;
            // Written as a negated list of conditions so that a NaN, for which each comparison is
            // false, is rejected too.
            if (!(s >= 0 && s <= kMaxDuration && d > 0 && d <= kMaxDuration && m >= 0 && m <= 127 && v >= 0 &&
                  v <= 2))
                return f.fail(bad);
            unit.push_back(Tone{s, d, midiToHz(m), midiToHz(m), v});
        }
    } else if (hasPattern) {
        std::string pattern;
        double bpm = 120, stepBeats = 0.5;
        f.text("pattern", pattern);
        f.number("bpm", bpm, 20, 400);
        f.number("stepBeats", stepBeats, 1.0 / 64, 16);
        if (f.failed()) return;
        // At 120 bpm and 0.5 beats per step, a step lasts 60 / 120 * 0.5 = 0.25 s.
        parsePattern(f, pattern, 60.0 / bpm * stepBeats, unit);
    } else {
        Tone t;
        // Repeated tones fill the gap to the next repeat, a single one fills the rest of the clip:
        // 0.8 s for a start of 0.2 s in a 1 s clip. A start past the end makes this negative, but
        // the start check in the repeat loop then rejects the layer.
        const double defaultLength = repeat > 1 ? every : duration - start;
        t.length = defaultLength;
        f.number("length", t.length, 0.0005, kMaxDuration);
        if (f.has("freq") && f.has("note")) return f.fail("use either 'freq' or 'note'");
        if (layer.wave != Wave::Noise && !f.has("freq") && !f.has("note"))
            return f.fail("a tone needs 'freq' (Hz) or 'note' (MIDI number)");
        f.number("freq", t.f0, 1, kNyquist);
        // Note 0 is valid, so -1 marks a missing one.
        double note = -1;
        f.number("note", note, 0, 127);
        if (note >= 0) t.f0 = midiToHz(note);
        t.f1 = t.f0;
        f.number("to", t.f1, 1, kNyquist);
        // A noise layer is the one kind that can get here without a pitch, and a sweep needs a
        // frequency to begin from.
        if (f.has("to") && t.f0 == 0) f.fail("'to' needs 'freq' or 'note'");
        unit.push_back(t);
    }
    if (f.failed()) return;

    for (int r = 0; r < repeat; ++r) {
        // The arp list is used round and round: [0, 4, 7] with 4 repeats shifts by 0, 4, 7 and 0
        // semitones, each added to transpose. A pitch of 0 stays 0 under the factor, so white
        // noise remains white.
        const double shift = std::pow(2.0, (transpose + arp[r % arp.size()]) / 12.0);
        // A repeatGain of 0.5 gives 1, 0.5, 0.25 and so on. The first pass keeps its full velocity
        // even when repeatGain is 0, because pow(0, 0) is 1.
        const double vel = std::pow(repeatGain, r);
        for (const Tone& u : unit) {
            Tone t = u;
            t.start = start + u.start + r * every;
            // Transposing can push a valid note above the highest frequency the sample rate can
            // carry, so it is capped here.
            t.f0 = std::min(u.f0 * shift, kNyquist);
            t.f1 = std::min(u.f1 * shift, kNyquist);
            t.velocity = u.velocity * vel;
            // Just the start has to lie inside the clip. A tone may run past the end, where
            // renderTone() cuts it off or, in a loop, wraps it around.
            if (t.start >= duration)
                return f.fail(fmt::format("a sound starts at {:.3f} s, after the clip ends ({:.3f} s)",
                                          t.start, duration));
            layer.tones.push_back(t);
        }
    }
}

bool parseRecipe(const json& j, Recipe& recipe, std::string& error) {
    Fields f(j, "", error);
    if (!j.is_object()) {
        f.fail("a recipe must be an object with 'duration' and 'layers'");
        return false;
    }
    f.only({"about", "duration", "layers", "loop", "gain", "peak"});
    if (!f.failed() && !f.has("duration")) f.fail("'duration' (seconds) is missing");
    double duration = 0;
    f.number("duration", duration, 0.001, kMaxDuration);
    f.boolean("loop", recipe.loop);
    f.number("gain", recipe.gain, 0, 4);
    f.number("peak", recipe.peak, 0.01, 1);
    if (!f.failed() &&
        (!f.has("layers") || !f["layers"].is_array() || f["layers"].empty() || f["layers"].size() > 64))
        f.fail("'layers' must be a list of 1..64 layers");
    // parseLayer() relies on a checked duration for default lengths and start limits, so no layer
    // is read before this point.
    if (f.failed()) return false;
    recipe.frames = std::max(1, static_cast<int>(std::lround(duration * kRate)));
    const json& layers = f["layers"];
    // Adds up tone lengths as a measure of rendering time, including parts beyond the clip's end.
    // A 1 s clip may hold up to 64 + 60 = 124 s of tones.
    double work = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        Layer layer;
        parseLayer(layers[i], static_cast<int>(i), duration, layer, error);
        if (!error.empty()) return false;
        for (const Tone& t : layer.tones)
            work += t.length;
        recipe.layers.push_back(std::move(layer));
    }
    // A recipe that would take seconds to build is a mistake, not a sound.
    if (work > 64 * duration + 60) {
        f.fail(fmt::format("its layers add up to {:.0f} s of sound, too much for a {:.1f} s clip", work,
                           duration));
        return false;
    }
    return true;
}

// ---- rendering ------------------------------------------------------------------------------

// Piecewise-linear ADSR, stepped per sample: attack 0->1, decay 1->sustain, hold, release ->0.
// A note shorter than its envelope keeps the envelope's shape, squeezed to fit.
class AdsrSteps {
public:
    AdsrSteps(const double* adsr, int length) {
        double a = adsr[0] * kRate, d = adsr[1] * kRate, r = adsr[3] * kRate;
        const double s = adsr[2];
        // Attack, decay and release of 100, 100 and 200 samples in a note of 200 give k = 0.5, so
        // they become 50, 50 and 100 with no hold.
        if (a + d + r > length) {
            const double k = length / (a + d + r);
            a *= k;
            d *= k;
            r *= k;
        }
        const int af = static_cast<int>(a), df = static_cast<int>(d), rf = static_cast<int>(r);
        // The hold also takes up the fractions cut off by the casts, so the four parts together
        // cover the note's length.
        const int hf = std::max(0, length - af - df - rf);
        // An attack of 4 samples yields 0, 0.25, 0.5 and 0.75; the 1 comes as the first value of
        // the next segment. Empty segments get a step of 0 to avoid dividing by zero.
        seg_[0] = {af, 0.0, af > 0 ? 1.0 / af : 0.0};
        seg_[1] = {df, 1.0, df > 0 ? (s - 1.0) / df : 0.0};
        seg_[2] = {hf, s, 0.0};
        seg_[3] = {rf, s, rf > 0 ? -s / rf : 0.0};
        // A long silent segment at the end keeps enter() from stepping past the array if next() is
        // called beyond the note.
        seg_[4] = {1 << 30, 0.0, 0.0};
        enter(0);
    }
    double next() {
        // A loop, not an if, because several segments in a row may be empty: without attack and
        // decay it goes straight to the hold.
        while (left_ == 0)
            enter(index_ + 1);
        const double v = level_;
        level_ += step_;
        --left_;
        return v;
    }

private:
    struct Seg {
        int frames;
        double level, step;
    };
    void enter(int i) {
        index_ = i;
        left_ = seg_[i].frames;
        level_ = seg_[i].level;
        step_ = seg_[i].step;
    }
    Seg seg_[5];
    int index_ = 0, left_ = 0;
    double level_ = 0, step_ = 0;
};

// Level below which a decaying sound is over; stopping there saves rendering silence.
constexpr double kInaudible = 1e-5;

// One instance per wave shape keeps the per-sample loop free of the shape switch.
template <Wave W>
void renderTone(const Layer& L, const Tone& tone, Rng& rng, std::vector<float>& buf, bool loop) {
    const int total = static_cast<int>(buf.size());
    const int first = static_cast<int>(std::lround(tone.start * kRate));
    // At least one sample, since the sweep step below divides by this.
    const int length = std::max(1, static_cast<int>(std::lround(tone.length * kRate)));
    const float* table = sineTable().data();
    const double dtSec = 1.0 / kRate;
    const double gain = L.gain * tone.velocity;
    // An exponential sweep multiplies the frequency each sample, a linear one adds to it. Halfway
    // from 440 to 880 Hz the first is at about 622 Hz and the second at 660 Hz. Without a pitch
    // the linear form is used and gives 0.
    const double sweepStep = L.expSweep && tone.f0 > 0 && tone.f1 > 0
                                 ? std::pow(tone.f1 / tone.f0, 1.0 / length)
                                 : (tone.f1 - tone.f0) / length;
    // The level falls to 1/e, about 0.37, in L.decay seconds, and reaches kInaudible after about
    // 11.5 times that.
    const double decayStep = L.useExp ? std::exp(-dtSec / L.decay) : 1.0;
    const int attackFrames = L.useExp ? static_cast<int>(L.attack * kRate) : 0;
    const int rampFrames = static_cast<int>(kClickRamp * kRate);
    AdsrSteps adsr(L.adsr, length);
    const double vibStep = L.vibRate * dtSec, tremStep = L.tremRate * dtSec;
    double vibPhase = 0, tremPhase = 0.25; // tremolo starts at full level
    double vibFactor = 1;
    double freq = tone.f0;
    // Phase as a 32-bit fraction of a cycle: wraps by itself and indexes the sine table directly.
    constexpr double kPhaseUnit = 4294967296.0;
    constexpr double kToPhase = kPhaseUnit / kRate;
    // The cap keeps a step at half a cycle or less, so it fits in 32 bits and the phase wraps at
    // most once per sample. A quarter of the sample rate gives a step of 2^30.
    auto increment = [&](double hz) { return static_cast<uint32_t>(std::min(hz, kNyquist) * kToPhase); };
    uint32_t phase = 0;
    uint32_t inc = increment(freq);
    double decayLevel = 1;
    // Drawn for each wave shape, noise or not. The tones of a layer share one generator, so adding
    // or removing a draw changes the noise in the tones that follow.
    float held0 = rng.next(), held1 = rng.next();
    const bool white = tone.f0 <= 0;
    const bool sweeping = tone.f1 != tone.f0;
    const bool vibrato = L.vibDepth > 0, tremolo = L.tremDepth > 0, useExp = L.useExp;
    // The duty as a phase value: 0.25 becomes 2^30, and the square wave is high while the phase is
    // below it.
    const uint32_t duty = static_cast<uint32_t>(L.duty * kPhaseUnit);
    constexpr int kFracBits = 32 - kSineBits;
    constexpr float kFracScale = 1.0f / (1u << kFracBits);
    for (int k = 0; k < length; ++k) {
        int idx = first + k;
        if (idx >= total) {
            if (!loop) break;
            // In a loop, whatever rings past the end is added to the beginning, where the next
            // round would hear it. The modulo also covers a tone longer than the clip.
            idx %= total;
        }
        // The depth is in semitones, so a depth of 12 at the crest gives exp2(1) = 2, an octave
        // up, and half the frequency at the trough.
        if (vibrato && (k & 15) == 0) {
            // The wobble is slow: a fresh pitch every 16 samples is plenty.
            vibFactor = std::exp2(L.vibDepth / 12.0 * sine(table, vibPhase));
            vibPhase += 16 * vibStep;
            // Brings the phase back below 1, as sine() requires.
            vibPhase -= std::floor(vibPhase);
            inc = increment(freq * vibFactor);
        }
        float v;
        if constexpr (W == Wave::Sine) {
            // The upper 12 bits pick the table entry and the lower 20 bits the position between
            // two entries. A phase of 2^30 picks entry 1024, the crest.
            const uint32_t i = phase >> kFracBits;
            const float f = static_cast<float>(phase & ((1u << kFracBits) - 1)) * kFracScale;
            v = table[i] + (table[i + 1] - table[i]) * f;
        } else if constexpr (W == Wave::Triangle) {
            // Starts at 1, falls to -1 in mid-cycle and climbs back: phases of 0, 0.25 and 0.5
            // give 1, 0 and -1.
            v = 4.0f * std::fabs(static_cast<float>(phase * (1.0 / kPhaseUnit)) - 0.5f) - 1.0f;
        } else if constexpr (W == Wave::Saw) {
            const double t = phase * (1.0 / kPhaseUnit), dt = inc * (1.0 / kPhaseUnit);
            v = static_cast<float>(2.0 * t - 1.0 - polyBlep(t, dt));
        } else if constexpr (W == Wave::Square) {
            const double t = phase * (1.0 / kPhaseUnit), dt = inc * (1.0 / kPhaseUnit);
            // Position in the cycle measured from the falling edge. Unsigned subtraction wraps: a
            // phase of 0.1 with a duty of 0.25 gives 0.85. The rising edge adds its correction and
            // the falling edge subtracts its own.
            const double t2 = static_cast<uint32_t>(phase - duty) * (1.0 / kPhaseUnit);
            v = static_cast<float>((phase < duty ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(t2, dt));
        } else {
            // Without a frequency: white noise. With one: random points at that rate, joined by lines.
            v = white ? rng.next() : held0 + (held1 - held0) * static_cast<float>(phase * (1.0 / kPhaseUnit));
        }
        const uint32_t before = phase;
        phase += inc;
        if constexpr (W == Wave::Noise) {
            // The phase is smaller than before exactly when it overflowed. White noise has a step
            // of 0 and does not enter here, so it draws one number per sample.
            if (phase < before) { // a new cycle
                held0 = held1;
                held1 = rng.next();
            }
        }
        double env;
        if (useExp) {
            // Leaving early also skips the rest of the tone's samples, which would add nothing
            // audible.
            if (decayLevel < kInaudible) break;
            env = decayLevel;
            decayLevel *= decayStep;
            // The level is already decaying during the attack, so a long attack peaks below full
            // level.
            if (k < attackFrames) env *= static_cast<double>(k) / attackFrames;
            const int tail = length - k; // fade the cut-off end so it does not click
            if (tail < rampFrames) env *= static_cast<double>(tail) / rampFrames;
        } else {
            env = adsr.next();
        }
        if (tremolo) {
            // At a phase of 0.25 the sine is 1 and the factor is 1; at 0.75 it is 1 - tremDepth. A
            // depth of 0.4 thus moves the level between 1 and 0.6.
            env *= 1.0 - L.tremDepth * (0.5 - 0.5 * sine(table, tremPhase));
            tremPhase += tremStep;
            if (tremPhase >= 1.0) tremPhase -= 1.0;
        }
        // Added, not assigned, so chords, overlapping notes and layers mix in one buffer.
        buf[idx] += static_cast<float>(v * env * gain);
        if (sweeping) {
            // The swept pitch and the vibrato factor stay separate; multiplying the wobble into
            // freq would make it pile up from sample to sample.
            freq = L.expSweep ? freq * sweepStep : freq + sweepStep;
            inc = increment(freq * vibFactor);
        }
    }
}

void renderTone(const Layer& L, const Tone& tone, Rng& rng, std::vector<float>& buf, bool loop) {
    // Chooses the wave once per tone, outside the sample loop.
    switch (L.wave) {
    case Wave::Sine:
        return renderTone<Wave::Sine>(L, tone, rng, buf, loop);
    case Wave::Square:
        return renderTone<Wave::Square>(L, tone, rng, buf, loop);
    case Wave::Saw:
        return renderTone<Wave::Saw>(L, tone, rng, buf, loop);
    case Wave::Triangle:
        return renderTone<Wave::Triangle>(L, tone, rng, buf, loop);
    case Wave::Noise:
        return renderTone<Wave::Noise>(L, tone, rng, buf, loop);
    }
}

// Two one-pole stages (12 dB per octave); the cutoff glides from FROM to TO across the clip.
void filterPass(std::vector<float>& buf, double from, double to, bool highpass, bool loop) {
    const int n = static_cast<int>(buf.size());
    const double end = to > 0 ? to : from;
    // Growth of the cutoff per sample. From 100 to 400 Hz it stands at 200 Hz halfway through the
    // clip. FROM must be above zero, which synthesize() checks before the call.
    const double ratio = std::pow(end / from, 1.0 / n);
    auto coefficient = [](double hz) { return 1.0 - std::exp(-2.0 * kPi * hz / kRate); };
    double s1 = 0, s2 = 0;
    if (loop) {
        // Settle the filter on the end of the clip first, so the last sample flows into the first
        // without a click. Ten time constants leave nothing of the start-up.
        const int preroll =
            std::min(n, static_cast<int>(10.0 * kRate / (2.0 * kPi * std::min(from, end))) + 1);
        // Uses the final cutoff, because that is what the end of the clip is filtered with.
        const double a = coefficient(end), b = 1.0 - a;
        // Changes s1 and s2 but not the buffer: the pass below still needs the unfiltered samples.
        for (int i = n - preroll; i < n; ++i) {
            s1 = b * s1 + a * buf[i];
            s2 = b * s2 + a * s1;
        }
    }
    // Blocks of 32 samples share one coefficient, so a gliding cutoff costs one exp per block.
    double cutoff = from;
    for (int i0 = 0; i0 < n; i0 += 32) {
        const double a = coefficient(cutoff), b = 1.0 - a;
        const int i1 = std::min(n, i0 + 32);
        float* p = buf.data();
        if (highpass) {
            for (int i = i0; i < i1; ++i) {
                const double x = p[i];
                s1 = b * s1 + a * x;
                s2 = b * s2 + a * s1;
                // The high-pass is the input minus its low-passed copy, so X must be read before
                // this slot is overwritten.
                p[i] = static_cast<float>(x - s2);
            }
        } else {
            for (int i = i0; i < i1; ++i) {
                s1 = b * s1 + a * p[i];
                s2 = b * s2 + a * s1;
                p[i] = static_cast<float>(s2);
            }
        }
        // The last block may be shorter than 32 samples; using its real length brings the cutoff
        // to END exactly at the clip's end, apart from rounding.
        cutoff *= std::pow(ratio, i1 - i0);
    }
}

// SCRATCH is reused between clips of one load, so big clips do not pay for fresh pages each time.
SynthResult synthesize(const std::string& name, const nlohmann::json& recipeJson,
                       std::vector<float>& scratch) {
    SynthResult result;
    Recipe recipe;
    if (!parseRecipe(recipeJson, recipe, result.error)) return result;

    std::vector<float> out(recipe.frames, 0.0f);
    for (const Layer& layer : recipe.layers) {
        // Each layer starts again from its own seed, so its noise does not depend on other layers,
        // on other clips or on the thread that builds it.
        Rng rng{layer.seed};
        const bool filtered = layer.lowpass > 0 || layer.highpass > 0;
        if (!filtered) {
            for (const Tone& t : layer.tones)
                renderTone(layer, t, rng, out, recipe.loop);
            continue;
        }
        // Filters see the layer alone, so it is rendered apart and then added.
        if (scratch.size() != out.size()) scratch.resize(out.size());
        // Clears what the previous filtered layer, or the previous clip of this worker, left
        // behind.
        std::fill(scratch.begin(), scratch.end(), 0.0f);
        for (const Tone& t : layer.tones)
            renderTone(layer, t, rng, scratch, recipe.loop);
        // With both filters set, the high-pass works on the low-passed signal and a band between
        // the cutoffs remains.
        if (layer.lowpass > 0) filterPass(scratch, layer.lowpass, layer.lowpassTo, false, recipe.loop);
        if (layer.highpass > 0) filterPass(scratch, layer.highpass, layer.highpassTo, true, recipe.loop);
        for (int i = 0; i < recipe.frames; ++i)
            out[i] += scratch[i];
    }
    float peak = 0;
    for (float& s : out) {
        s *= static_cast<float>(recipe.gain);
        // A single infinite or NaN sample fails the clip; it would otherwise spoil the peak and
        // the scaling below.
        if (!std::isfinite(s)) {
            result.error = "synthesis produced a sample that is not a number";
            return result;
        }
        peak = std::max(peak, std::fabs(s));
    }
    // Normalise when asked; otherwise only pull a too-loud recipe back under full scale.
    float target = static_cast<float>(recipe.peak);
    // Without a requested peak, a clip peaking at 1.5 is scaled by 0.66 and one peaking at 0.8 is
    // left alone. With a peak of 0.5, a clip measured at 0.25 is doubled.
    if (target <= 0 && peak > 1.0f) target = 0.99f;
    // A silent clip has a peak of 0 and must skip the division.
    if (target > 0 && peak > 0) {
        const float k = target / peak;
        for (float& s : out)
            s *= k;
    }
    result.clip = makeClip(name, std::move(out));
    return result;
}

} // namespace

SynthResult synthesizeClip(const std::string& name, const nlohmann::json& recipe) {
    // A single clip has no later one to share the buffer with, so it lives for this call. Errors
    // are returned in the result and not logged.
    std::vector<float> scratch;
    return synthesize(name, recipe, scratch);
}

ClipLibrary::LoadReport ClipLibrary::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("audio: cannot read clip recipes '{}'", path);
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadText(text.str(), path);
}

ClipLibrary::LoadReport ClipLibrary::loadText(std::string_view text, std::string_view origin) {
    LoadReport report;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
    // tests.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        logError("audio: {}: not a JSON object of clip recipes; no clips loaded", origin);
        return report;
    }
    report.fileRead = true;
    // Points into DOC instead of copying the recipes, so DOC must stay unchanged until the workers
    // and the result loop are done.
    std::vector<std::pair<const std::string*, const json*>> todo;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Keys that begin with an underscore are not built and count neither as loaded nor as
        // failed.
        if (!it.key().empty() && it.key()[0] == '_') continue;
        todo.emplace_back(&it.key(), &it.value());
    }
    // Clips are independent, so they are built side by side; results and log lines keep the
    // file's order, and every clip comes out the same as when built alone.
    std::vector<SynthResult> results(todo.size());
    std::atomic<size_t> nextIndex{0};
    auto work = [&] {
        std::vector<float> scratch;
        // Each increment hands out an index once, so no two workers touch the same slot. RESULTS
        // already has its full size and does not move, hence no lock.
        for (size_t i = nextIndex++; i < todo.size(); i = nextIndex++)
            results[i] = synthesize(*todo[i].first, *todo[i].second, scratch);
    };
    // hardware_concurrency() may return 0, so it is raised to 1, and 8 is the upper limit. With
    // nothing to do this is 0: no thread starts and work() returns at once.
    const size_t workers =
        std::min<size_t>({todo.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is the first worker.
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(work);
    work();
    // The results may be read only after the joins, and the threads use locals of this function by
    // reference.
    for (std::thread& t : threads)
        t.join();

    for (size_t i = 0; i < todo.size(); ++i) {
        const std::string& name = *todo[i].first;
        SynthResult& r = results[i];
        // A failed recipe leaves the map alone, so a clip of the same name from an earlier load
        // stays available.
        if (!r.ok()) {
            logError("audio: {}: clip '{}': {}", origin, name, r.error);
            ++report.failed;
            continue;
        }
        if (clips_.count(name)) logWarning("audio: {}: clip '{}' replaces one loaded earlier", origin, name);
        clips_[name] = std::move(r.clip);
        ++report.loaded;
    }
    return report;
}

ClipRef ClipLibrary::get(std::string_view name) const {
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        // A missing name is logged at each lookup; contains() answers the same question without a
        // log line.
        logWarning("audio: no clip named '{}'", name);
        return nullptr;
    }
    return it->second;
}

bool ClipLibrary::contains(std::string_view name) const {
    return clips_.find(name) != clips_.end();
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [n, c] : clips_)
        out.push_back(n);
    return out;
}

} // namespace hb
