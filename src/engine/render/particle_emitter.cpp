/*
 * Simulates particles on the CPU for one emitter. play() arms emission and may release a burst,
 * update() feeds frame time to simulate(), and simulate() ages and moves live particles before
 * emit() adds new ones. The emission counters and the random state are kept between calls.
 */
#include "engine/render/particle_emitter.h"

#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hb {

float ParticleEmitter::nextRandom() {
    // The shifts below would keep a zero state at zero for good, so zero means "not seeded yet"
    // and a seed of 0 becomes 1.
    if (rng_ == 0) rng_ = seed ? seed : 1;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The low 24 bits fit a float exactly; both 0 and 1 can come out.
    return float(rng_ & 0xffffff) / float(0xffffff);
}

void ParticleEmitter::awake() {
    if (playOnAwake) play();
}

void ParticleEmitter::update() {
    simulate(engine().clock().deltaTime);
}

void ParticleEmitter::play() {
    playing_ = true;
    playedFor_ = 0;
    emitDebt_ = 0;
    if (burst > 0) emit(burst);
}

void ParticleEmitter::stop() {
    playing_ = false;
}

void ParticleEmitter::clear() {
    particles_.clear();
}

void ParticleEmitter::emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rot = transform().rotation();
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.f, 180.f)));
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        // Uniform direction inside the cone around +Z.
        const float cz = 1 - nextRandom() * (1 - cosMax);
        const float sz = std::sqrt(std::max(0.f, 1 - cz * cz));
        const float phi = nextRandom() * 2 * glm::pi<float>();
        const Vec3 dir = rot * Vec3{sz * std::cos(phi), sz * std::sin(phi), cz};
        // Jitter only slows: speed 3 with jitter 0.3 gives 2.1 to 3.
        const float s = speed * (1 - std::clamp(speedJitter, 0.f, 1.f) * nextRandom());
        // The floor keeps lifetime above zero, because the renderer divides age by it.
        particles_.push_back({origin, dir * s, 0, std::max(0.01f, lifetime)});
    }
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Ageing above runs even when stopped, so live particles finish their life.
    if (!playing_) return;
    playedFor_ += dt;
    // Fractions carry over between frames: at rate 10 and steps of 0.04 s the debt runs 0.4, 0.8,
    // 1.2, then one particle leaves and 0.2 stays.
    emitDebt_ += rate * dt;
    const int n = int(emitDebt_);
    emitDebt_ -= float(n);
    if (n > 0) emit(n);
    if (!loop && playedFor_ >= duration) playing_ = false;
}

} // namespace hb

using hb::ParticleEmitter;
HB_TYPE(ParticleEmitter) {
    t.field("rate", &ParticleEmitter::rate);
    t.field("burst", &ParticleEmitter::burst);
    t.field("lifetime", &ParticleEmitter::lifetime);
    t.field("speed", &ParticleEmitter::speed);
    t.field("speedJitter", &ParticleEmitter::speedJitter);
    t.field("size", &ParticleEmitter::size);
    t.field("spread", &ParticleEmitter::spread);
    t.field("gravity", &ParticleEmitter::gravity);
    t.field("color", &ParticleEmitter::color);
    t.field("endColor", &ParticleEmitter::endColor);
    t.field("additive", &ParticleEmitter::additive);
    t.field("playOnAwake", &ParticleEmitter::playOnAwake);
    t.field("loop", &ParticleEmitter::loop);
    t.field("duration", &ParticleEmitter::duration);
    t.field("maxParticles", &ParticleEmitter::maxParticles);
    t.field("seed", &ParticleEmitter::seed);
    t.method("Play", &ParticleEmitter::play);
    t.method("Stop", &ParticleEmitter::stop);
    t.method("Clear", &ParticleEmitter::clear);
    t.method("Emit", &ParticleEmitter::emit);
}
