/*
 * Keeps voices in source slots and a fixed pool of one-shots, and adds them into an interleaved
 * stereo buffer. Public methods take mutex_ and then use private helpers that expect it to be
 * held; it is not recursive, so a public method must not call another one that locks. Play calls
 * only set state and add a history entry; mix() later moves the positions chunk by chunk and
 * retires voices that end. advance() makes the same position changes without samples, so the two
 * must stay in step.
 */
#include "engine/audio/mixer.h"

#include "engine/log/log.h"

#include <algorithm>
#include <cmath>

namespace hb {
namespace {

float clampVolume(float v, const char* what) {
    // std::clamp would let NaN through, since both of its comparisons are false, so it has to be
    // caught first. Callers run this before taking the lock, which keeps the warning out of the
    // locked section.
    if (std::isnan(v)) {
        logWarning("audio: {} volume is not a number; using 0", what);
        return 0.0f;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

// Linear up to the knee, then bends smoothly towards 1 so loud overlaps do not crack.
float softClip(float x) {
    constexpr float kKnee = 0.8f;
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    if (std::isnan(a)) return 0.0f;
    // The curve leaves the knee with slope 1, so there is no corner, and its height approaches 1.
    // An input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
    const float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return std::copysign(y, x);
}

// Adds CLIP from POSITION into BUS; returns false once a non-looping voice has reached its end.
bool renderVoice(const AudioClip& clip, int64_t& position, bool loop, float gain, float* bus, int frames) {
    const float* data = clip.samples().data();
    const int64_t length = clip.frames();
    // An empty clip must leave here: with loop set, the loop below would copy 0 frames per pass
    // and never finish.
    if (length <= 0) return false;
    int i = 0;
    // Each pass copies up to the end of the clip or of the request, whichever is nearer. A looping
    // 300-frame clip at position 200, asked for 512 frames, copies 100, 300 and 112 and stops at
    // position 112.
    while (i < frames) {
        if (position >= length) {
            if (!loop) return false;
            position = 0;
        }
        const int n = static_cast<int>(std::min<int64_t>(frames - i, length - position));
        const float* src = data + position;
        for (int k = 0; k < n; ++k)
            bus[i + k] += src[k] * gain;
        i += n;
        position += n;
    }
    // A voice that ends exactly on the last requested frame is reported now, so it does not count
    // as playing until the next call.
    if (position >= length) {
        if (!loop) return false;
        position = 0;
    }
    return true;
}

// What renderVoice does to the voice's place in its clip, without the samples.
bool skipVoice(const AudioClip& clip, int64_t& position, bool loop, int64_t frames) {
    const int64_t length = clip.frames();
    if (length <= 0) return false;
    if (position >= length) {
        if (!loop) return false;
        position = 0;
    }
    if (!loop) {
        position += frames;
        return position < length;
    }
    // The remainder covers several wraps at once: position 200 plus 512 in a 300-frame clip gives
    // 712 % 300 = 112, the place renderVoice reaches. Landing exactly on the end gives 0, as it
    // does there.
    position = (position + frames) % length;
    return true;
}

} // namespace

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

// Returns null for a null handle, an index out of range, or a handle from an earlier use of the
// slot. The pointer holds only while the lock is held, because createSource can grow sources_ and
// move its elements.
Mixer::Source* Mixer::find(AudioSourceId id) {
    if (id.index1 == 0 || id.index1 > sources_.size()) return nullptr;
    Source& s = sources_[id.index1 - 1];
    return (s.alive && s.generation == id.generation) ? &s : nullptr;
}

const Mixer::Source* Mixer::find(AudioSourceId id) const {
    return const_cast<Mixer*>(this)->find(id);
}

AudioSourceId Mixer::createSource() {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(sources_.size());
        sources_.emplace_back();
    }
    Source& s = sources_[index];
    // The reset clears the settings and level totals of the slot's previous user, but the
    // generation must survive it, or old handles would match again.
    const uint32_t generation = s.generation;
    s = Source{};
    s.generation = generation;
    s.alive = true;
    ++liveSources_;
    return AudioSourceId{index + 1, generation};
}

void Mixer::destroySource(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    const uint32_t index = id.index1 - 1;
    // One-shots refer to their source by slot index alone, so they must be stopped before the slot
    // is freed; otherwise they would sound through the next source that uses it.
    stopAll(index, *s);
    s->clip.reset();
    s->alive = false;
    // From here on old handles fail find(). Zero is skipped on wraparound, so a source never
    // carries the generation of a default handle.
    if (++s->generation == 0) s->generation = 1;
    freeSlots_.push_back(index);
    --liveSources_;
}

bool Mixer::isValid(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    return find(id) != nullptr;
}

int Mixer::sourceCount() const {
    std::lock_guard lock(mutex_);
    return liveSources_;
}

void Mixer::setClip(AudioSourceId id, ClipRef clip) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s || s->clip == clip) return;
    s->playing = false;
    s->position = 0;
    s->clip = std::move(clip);
}

ClipRef Mixer::clip(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->clip : nullptr;
}

void Mixer::setLoop(AudioSourceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->loop = loop;
}

bool Mixer::loop(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->loop;
}

void Mixer::setVolume(AudioSourceId id, float volume) {
    const float v = clampVolume(volume, "source");
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->volume = v;
}

float Mixer::volume(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->volume : 0.0f;
}

void Mixer::setEnabled(AudioSourceId id, bool enabled) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    // No change means no action, so enabling a source twice does not restart its clip.
    if (!s || s->enabled == enabled) return;
    const uint32_t index = id.index1 - 1;
    if (!enabled) {
        stopAll(index, *s);
        s->enabled = false;
        return;
    }
    s->enabled = true;
    if (s->playWhenEnabled) startMain(index, *s);
}

bool Mixer::enabled(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->enabled;
}

void Mixer::setPlayWhenEnabled(AudioSourceId id, bool on) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->playWhenEnabled = on;
}

bool Mixer::playWhenEnabled(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->playWhenEnabled;
}

void Mixer::play(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s || !s->enabled) return;
    startMain(id.index1 - 1, *s);
}

void Mixer::stop(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) stopAll(id.index1 - 1, *s);
}

void Mixer::playOneShot(AudioSourceId id, ClipRef clip, float volumeScale) {
    if (!clip) {
        logWarning("audio: playOneShot without a clip");
        return;
    }
    const float scale = clampVolume(volumeScale, "one-shot");
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    // An empty clip is turned away before a slot is picked, so it can neither cut a running
    // one-shot nor enter the history.
    if (!s || !s->enabled || clip->frames() == 0) return;
    // A free slot, else cut the one-shot that has played longest.
    OneShot* slot = nullptr;
    for (OneShot& o : oneShots_) {
        if (!o.active) {
            slot = &o;
            break;
        }
        // One-shots start at 0 and never loop, so the largest position marks the longest played.
        // On a tie the lower slot is cut.
        if (!slot || o.position > slot->position) slot = &o;
    }
    const uint32_t index = id.index1 - 1;
    slot->active = true;
    slot->sourceIndex = index;
    slot->clip = std::move(clip);
    slot->volumeScale = scale;
    slot->position = 0;
    record(index, *s, *slot->clip, true);
}

bool Mixer::isPlaying(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    if (!s) return false;
    if (s->playing) return true;
    const uint32_t index = id.index1 - 1;
    // Comparing the slot index is enough: find() has checked the generation, and destroySource
    // clears the slot's one-shots.
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& o) { return o.active && o.sourceIndex == index; });
}

double Mixer::playbackSeconds(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return (s && s->playing) ? static_cast<double>(s->position) / kAudioSampleRate : 0.0;
}

SourceLevels Mixer::levels(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->levels : SourceLevels{};
}

void Mixer::setMasterVolume(float volume) {
    const float v = clampVolume(volume, "master");
    std::lock_guard lock(mutex_);
    master_ = v;
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

double Mixer::secondsMixed() const {
    std::lock_guard lock(mutex_);
    return static_cast<double>(framesMixed_) / kAudioSampleRate;
}

float Mixer::lastOutputPeak() const {
    std::lock_guard lock(mutex_);
    return lastOutputPeak_;
}

std::vector<PlayRecord> Mixer::history() const {
    std::lock_guard lock(mutex_);
    return {history_.begin(), history_.end()};
}

void Mixer::clearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

void Mixer::startMain(uint32_t index, Source& s) {
    if (!s.clip || s.clip->frames() == 0) return;
    s.playing = true;
    s.position = 0;
    record(index, s, *s.clip, false);
}

void Mixer::stopAll(uint32_t index, Source& s) {
    s.playing = false;
    s.position = 0;
    for (OneShot& o : oneShots_) {
        // A one-shot that ran out is inactive but still holds its clip, because mixChunk leaves
        // the pointer alone and so frees nothing on the audio thread. Testing o.clip as well
        // releases those too.
        if (o.sourceIndex == index && (o.active || o.clip)) {
            o.active = false;
            o.clip.reset();
        }
    }
}

void Mixer::record(uint32_t index, const Source& s, const AudioClip& clip, bool oneShot) {
    history_.push_back(PlayRecord{AudioSourceId{index + 1, s.generation}, clip.name(),
                                  static_cast<double>(framesMixed_) / kAudioSampleRate, oneShot});
    while (history_.size() > static_cast<size_t>(kHistoryCapacity))
        history_.pop_front();
}

void Mixer::mix(float* stereoOut, int frames) {
    if (!stereoOut || frames <= 0) return;
    std::lock_guard lock(mutex_);
    // Levels describe one whole call, so they are cleared here and then build up over the chunks.
    for (Source& s : sources_) {
        s.levels.lastPeak = 0;
        s.levels.lastSoundedFrames = 0;
    }
    lastOutputPeak_ = 0;
    // bus_ holds kChunkFrames frames, so longer requests are split: 1200 frames become 512, 512
    // and 176. The offset is doubled because each frame takes two floats.
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunkFrames, frames - done);
        mixChunk(stereoOut + 2 * done, n);
        done += n;
    }
    framesMixed_ += frames;
}

void Mixer::advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    for (uint32_t index = 0; index < sources_.size(); ++index) {
        Source& s = sources_[index];
        if (!s.alive) continue;
        s.levels.lastPeak = 0;
        s.levels.lastSoundedFrames = 0;
        if (s.playing && s.clip && !skipVoice(*s.clip, s.position, s.loop, frames)) {
            s.playing = false;
            s.position = 0;
        }
    }
    for (OneShot& o : oneShots_) {
        // mix() walks one-shots by their live source only.
        if (!o.active || o.sourceIndex >= sources_.size() || !sources_[o.sourceIndex].alive) continue;
        if (!skipVoice(*o.clip, o.position, false, frames)) o.active = false;
    }
    lastOutputPeak_ = 0;
    framesMixed_ += frames;
}

void Mixer::mixChunk(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    float* bus = bus_.data();
    for (uint32_t index = 0; index < sources_.size(); ++index) {
        Source& s = sources_[index];
        if (!s.alive) continue;
        const float gain = s.volume * master_;
        bool touched = false;
        // Clears the bus at a source's first voice. A source with no voice in this chunk skips
        // both the clearing and the summing.
        auto touch = [&] {
            if (!touched) std::fill(bus, bus + frames, 0.0f);
            touched = true;
        };
        if (s.playing && s.clip) {
            touch();
            if (!renderVoice(*s.clip, s.position, s.loop, gain, bus, frames)) {
                s.playing = false;
                s.position = 0;
            }
        }
        for (OneShot& o : oneShots_) {
            if (!o.active || o.sourceIndex != index) continue;
            touch();
            if (!renderVoice(*o.clip, o.position, false, gain * o.volumeScale, bus, frames)) o.active = false;
        }
        if (!touched) continue;
        // Levels are taken from the source's own bus, before it joins the others and before soft
        // clipping, so lastPeak can exceed 1 when its voices overlap.
        float peak = 0;
        int sounded = 0;
        for (int i = 0; i < frames; ++i) {
            const float a = std::fabs(bus[i]);
            peak = std::max(peak, a);
            sounded += a > kSilence ? 1 : 0;
            out[2 * i] += bus[i];
            out[2 * i + 1] += bus[i];
        }
        s.levels.lastPeak = std::max(s.levels.lastPeak, peak);
        s.levels.lastSoundedFrames += sounded;
        s.levels.totalSoundedFrames += sounded;
    }
    float peak = lastOutputPeak_;
    for (int i = 0; i < 2 * frames; ++i) {
        // Clipping waits until the sources are summed: the curve is not linear, so bending each
        // source separately would give a different result.
        out[i] = softClip(out[i]);
        peak = std::max(peak, std::fabs(out[i]));
    }
    lastOutputPeak_ = peak;
}

} // namespace hb
