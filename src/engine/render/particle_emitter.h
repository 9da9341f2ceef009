// render/particle_emitter: billboard particles (fireworks, sparkles, dust).
//
// Particles leave the emitter's position in a cone around its +Z (spread 180: every way),
// live in world space (moving the emitter does not drag live particles), fall by gravity,
// and fade from color to endColor over their lifetime. The simulation runs in scaled game time
// in update(), so pausing the game freezes them. Randomness is the emitter's own (seeded), so
// it leaves the game's seeded random sequence alone.
//
//   emitter->burst = 80; emitter->rate = 0; emitter->loop = false; emitter->play(); // a firework
// Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

#include <cstdint>
#include <vector>

namespace hb {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0, lifetime = 1; // seconds
};

class ParticleEmitter : public Behaviour {
public:
    float rate = 10;          // particles per second while playing
    int burst = 0;            // particles released at once by play()
    float lifetime = 1.5f;    // seconds
    float speed = 3;          // metres per second at birth
    float speedJitter = 0.3f; // 0..1: share of speed randomised
    float size = 0.2f;        // metres, billboard side
    float spread = 25;        // cone half-angle in degrees around +Z; 180 = a sphere
    float gravity = 0;        // metres per second², pulls towards -Y
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool additive = false; // glow (adds light) instead of alpha blending
    bool playOnAwake = true;
    bool loop = true;   // keep emitting; false: emit for `duration` seconds then stop
    float duration = 1; // seconds of emission when not looping
    int maxParticles = 1000;
    uint32_t seed = 1;

    void play();
    void stop();          // no new particles; live ones finish their life
    void clear();         // removes live particles
    void emit(int count); // releases COUNT particles now
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by DT scaled seconds (update() calls it with the frame's time).
    void simulate(float dt);

    void awake() override;
    void update() override;

private:
    float nextRandom(); // 0..1
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0;
    float playedFor_ = 0;
    uint32_t rng_ = 0;
};

} // namespace hb
