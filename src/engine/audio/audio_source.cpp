/*
 * Ties scene components to the mixer. A component keeps its settings in public fields and holds
 * the id of one mixer source; push() copies the fields to that source, creating it when needed,
 * while the setters write straight through once an id exists. AudioSystem owns the mixer and the
 * device and advances the device at the end of each frame. Clip names in scene data resolve
 * through one shared library, filled from audio/clips.json on first use.
 */
#include "engine/audio/audio_source.h"

#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace hb {

ClipLibrary& clipLibrary() {
    static ClipLibrary lib;
    static bool loaded = false;
    if (!loaded) {
        // Set before the load, so a missing or broken file leaves the library empty and is not
        // tried again.
        loaded = true;
        if (auto path = contentPath("audio/clips.json")) lib.loadFile(*path);
    }
    return lib;
}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() {
    // The device was opened on mixer_, so it has to go while the mixer still exists.
    device_.reset();
}

void AudioSystem::start(bool headless) {
    if (started_) return;
    // The first call decides: a later start() with another headless value changes nothing.
    started_ = true;
    device_ = openAudioDevice(mixer_, headless);
}

ClipLibrary& AudioSystem::clips() {
    return clipLibrary();
}

void AudioSystem::endFrame(float dt) {
    if (!device_) start(true); // a run that never chose a device mixes into the null one
    device_->advance(dt);
}

// AudioSource --------------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip(o.clip), loop(o.loop), volume(o.volume), playOnAwake(o.playOnAwake) {}

AudioSource::~AudioSource() {
    // Reached with a live id when onDestroy() did not run. The engine or its audio module may be
    // gone by then, so both are looked up first.
    if (!id_.isNull())
        if (auto* sys = Engine::currentOrNull() ? Engine::current().findModule<AudioSystem>() : nullptr)
            sys->mixer().destroySource(id_);
}

void AudioSource::push() {
    Mixer& m = engine().module<AudioSystem>().mixer();
    // A copied component does not take over the id, so it gets a source of its own here.
    if (id_.isNull() || !m.isValid(id_)) id_ = m.createSource();
    m.setClip(id_, clip);
    m.setLoop(id_, loop);
    m.setVolume(id_, volume);
    m.setPlayWhenEnabled(id_, playOnAwake);
}

void AudioSource::awake() {
    Mixer& m = engine().module<AudioSystem>().mixer();
    id_ = m.createSource();
    // Disabled before push() hands over the clip and playOnAwake, so the source waits for
    // onEnable().
    m.setEnabled(id_, false);
    push();
}

void AudioSource::onEnable() {
    push();
    engine().module<AudioSystem>().mixer().setEnabled(id_, true);
}

void AudioSource::onDisable() {
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().setEnabled(id_, false);
}

void AudioSource::onDestroy() {
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().destroySource(id_);
    // A null id keeps the destructor from destroying the source a second time.
    id_ = {};
}

void AudioSource::play() {
    // Fields may have been assigned directly since the last push, and the source may not exist
    // yet.
    push();
    engine().module<AudioSystem>().mixer().play(id_);
}

void AudioSource::stop() {
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().stop(id_);
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    if (!c) return;
    push();
    engine().module<AudioSystem>().mixer().playOneShot(id_, c, volumeScale);
}

bool AudioSource::isPlaying() const {
    return !id_.isNull() && engine().module<AudioSystem>().mixer().isPlaying(id_);
}

void AudioSource::setClip(ClipRef c) {
    clip = std::move(c);
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().setClip(id_, clip);
}

void AudioSource::setLoop(bool on) {
    loop = on;
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().setLoop(id_, on);
}

void AudioSource::setVolume(float v) {
    volume = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (!id_.isNull()) engine().module<AudioSystem>().mixer().setVolume(id_, volume);
}

bool FieldCodec<ClipRef>::read(const Json& j, ClipRef& out, FieldContext& cx) {
    // Null is a valid value meaning no clip; an unknown name is an error.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) {
        cx.error = "expected a clip name";
        return false;
    }
    out = clipLibrary().get(j.get<std::string>());
    if (!out) {
        cx.error = "no clip named '" + j.get<std::string>() + "' in audio/clips.json";
        return false;
    }
    return true;
}

Json FieldCodec<ClipRef>::write(const ClipRef& c) {
    return c ? Json(c->name()) : Json(nullptr);
}

} // namespace hb

using hb::AudioSource;
HB_TYPE(AudioSource) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("volume", &AudioSource::volume);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.readOnly("isPlaying", &AudioSource::isPlaying);
    t.method("Play", &AudioSource::play);
    t.method("Stop", &AudioSource::stop);
}
