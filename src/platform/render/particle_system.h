#pragma once
// A particle emitter. play() starts emission (and that of the particle systems on the
// object's descendants); emission runs for `duration` seconds of game time, wrapping and
// firing its bursts again each cycle when `loop` is set. stop() ends emission and lets the
// live particles live out their lifetimes, fading by `colorOverLifetime`; isPlaying()
// stays true until the last one is gone. A non-looping system ends the same way after one
// duration. Particles advance in the animate phase by the frame's game time, so a time
// scale of 0 freezes them.
//
// Headless engines run exactly this simulation (ages, counts, state); only drawing is
// skipped. Emission rates and burst counts scale with the quality level's particle
// density. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/curve.h"
#include "platform/data/reflect.h"
#include "platform/render/material.h"

namespace eng {

enum class SimulationSpace {
    Local,  ///< particles move with the emitter's object
    World,  ///< particles stay where they were emitted
};
enum class EmitterShape {
    Cone,    ///< about forward (z), half-angle `shapeAngle`, from a disc of `shapeRadius`
    Sphere,  ///< outwards from a sphere of `shapeRadius`
};

REFLECT_ENUM(SimulationSpace, Local, World)
REFLECT_ENUM(EmitterShape, Cone, Sphere)

struct ParticleBurst {
    float time = 0;  ///< seconds into each cycle
    int count = 10;
};
REFLECT_RECORD(ParticleBurst, time, count)

/// A key of a colour gradient: the colour at a point of a particle's life (0..1).
struct ColorKey {
    float time = 0;
    Color color;
};
REFLECT_RECORD(ColorKey, time, color)

struct Particle {
    Vec3 position;  ///< in the simulation space
    Vec3 velocity;  ///< metres per second, in the simulation space
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;  ///< start colour; colorAt() gives the current one
};

class ParticleSystem : public Component {
  public:
    float duration = 5;  ///< seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;  ///< play() when enabled
    float startDelay = 0;     ///< seconds after play() before emission begins
    float startLifetime = 2;  ///< seconds
    float startSpeed = 5;     ///< metres per second
    float startSize = 1;      ///< metres
    float sizeVariation = 0;  ///< 0..1: each particle's size is startSize × (1 - v .. 1)
    Color startColor{1, 1, 1, 1};
    /// Size multiplier over life (0..1); empty = 1.
    Curve sizeOverLifetime;
    /// Colour multiplier over life (0..1); empty = white. Fading alpha to 0 at the end
    /// makes stopped systems fade out.
    std::vector<ColorKey> colorOverLifetime;
    float gravityModifier = 0;  ///< × 9.81 m/s² downwards (world down)
    float damping = 0;          ///< fraction of speed lost per second
    SimulationSpace simulationSpace = SimulationSpace::Local;
    EmitterShape shape = EmitterShape::Cone;
    float shapeAngle = 25;     ///< degrees
    float shapeRadius = 0.1f;  ///< metres
    float rateOverTime = 10;   ///< particles per second while emitting
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    std::shared_ptr<Material> material;  ///< null: soft white additive sprites
    uint32_t randomSeed = 0;             ///< 0: drawn from the game's random numbers at creation

    /// Starts (or restarts) emission; with `withChildren`, also every particle system on
    /// this object's descendants. A system that is already emitting carries on.
    void play(bool withChildren = true);
    /// Ends emission; live particles fade out over what is left of their lives.
    void stop(bool withChildren = true);
    /// Ends emission and removes every live particle at once.
    void stopAndClear(bool withChildren = true);
    void clear(bool withChildren = true);
    /// Emits `count` particles now, whether playing or not.
    void emit(int count);

    /// Emitting, or stopped with particles still alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return int(particles_.size()); }
    /// Seconds into the current cycle.
    float time() const { return cycleTime_; }
    const std::vector<Particle>& particles() const { return particles_; }
    /// The current colour and size of a live particle.
    Color colorAt(const Particle& p) const;
    float sizeAt(const Particle& p) const;
    /// World position of a particle.
    Vec3 worldPosition(const Particle& p) const;

    /// Advances the simulation (the renderer calls it once a frame with the game time).
    void simulate(float dt);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    std::vector<ParticleSystem*> family_;  // this and its active children's systems
    uint64_t familyShape_ = 0;
    void emitOne();
    float random01();
    void startCycle();
    template <class F>
    void forEachSystem(bool withChildren, F&& f);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float delayLeft_ = 0;
    float emitDebt_ = 0;  // fractional particles owed by the rate
    std::vector<bool> burstFired_;
    uint64_t rng_ = 0;
};

}  // namespace eng
