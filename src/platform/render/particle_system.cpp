/*
 * Emits, moves and ages the particles of an effect and gives their colour, size and place in the
 * world. play starts a cycle, simulate then advances it by a time step, first ageing the live
 * particles and then emitting new ones, and stop ends emission only. Two flags carry the state:
 * emitting_ means new particles may come, while playing_ also covers the time in which the last
 * ones die out. Random draws for particles come from the system's own rng_, seeded in onCreate.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(ParticleSystem, duration, loop, playOnAwake, startDelay, startLifetime, startSpeed,
               startSize, sizeVariation, startColor, sizeOverLifetime, colorOverLifetime,
               gravityModifier, damping, simulationSpace, shape, shapeAngle, shapeRadius,
               rateOverTime, bursts, maxParticles, material, randomSeed)

namespace {
constexpr float kGravity = 9.81f;
}

template <class F>
void ParticleSystem::forEachSystem(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Inactive children are left alone, as they would not simulate anyway. The family is
    // looked up again only when the scene's shape has changed (play and stop run often).
    if (familyShape_ != SceneShape::version()) {
        family_ = gameObject().getComponentsInChildren<ParticleSystem>(false);
        familyShape_ = SceneShape::version();
    }
    for (ParticleSystem* ps : family_)  // f only sets a system's own state
        f(*ps);
}

void ParticleSystem::onCreate() {
    // A set seed gives the same random stream on each run; 0 takes a seed from the game's random
    // numbers, from 1 up because a zero state would yield only zeros.
    rng_ = randomSeed != 0 ? randomSeed : uint64_t(Random::range(1, 0x7fffffff));
}

void ParticleSystem::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

void ParticleSystem::startCycle() {
    cycleTime_ = 0;
    emitDebt_ = 0;
    burstFired_.assign(bursts.size(), false);
}

void ParticleSystem::play(bool withChildren) {
    forEachSystem(withChildren, [](ParticleSystem& ps) {
        // A system still emitting is left alone, so a repeated play does not restart its cycle;
        // one that is only dying out starts anew and keeps its live particles.
        if (ps.emitting_) return;
        ps.startCycle();
        ps.delayLeft_ = std::max(0.0f, ps.startDelay);
        ps.playing_ = ps.emitting_ = true;
    });
}

void ParticleSystem::stop(bool withChildren) {
    forEachSystem(withChildren, [](ParticleSystem& ps) {
        ps.emitting_ = false;
        // With live particles left, playing_ stays set so that simulate can finish them.
        if (ps.particles_.empty()) ps.playing_ = false;
    });
}

void ParticleSystem::stopAndClear(bool withChildren) {
    forEachSystem(withChildren, [](ParticleSystem& ps) {
        ps.emitting_ = ps.playing_ = false;
        ps.particles_.clear();
    });
}

void ParticleSystem::clear(bool withChildren) {
    forEachSystem(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        if (!ps.emitting_) ps.playing_ = false;
    });
}

float ParticleSystem::random01() {
    // xorshift64*: each system has its own stream, so one effect's particles do not shift
    // the game's random numbers (and replays stay exact).
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return float((rng_ * 0x2545F4914F6CDD1DULL) >> 40) / float(1 << 24);
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i)
        emitOne();
}

void ParticleSystem::emitOne() {
    // At the limit the particle is dropped, not postponed: simulate has already taken it off
    // emitDebt_.
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ULL;
    Vec3 dir, offset;
    if (shape == EmitterShape::Sphere) {
        // Uniform direction: z uniform in [-1, 1], angle uniform about it.
        const float z = random01() * 2 - 1, a = random01() * 6.2831853f,
                    r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        offset = dir * shapeRadius * random01();
    } else {
        const float half = glm::radians(glm::clamp(shapeAngle, 0.0f, 90.0f));
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap;
        // with shapeAngle 60 it runs from 1 down to 0.5.
        const float cosT = 1 - random01() * (1 - std::cos(half));
        const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        const float a = random01() * 6.2831853f;
        dir = {sinT * std::cos(a), sinT * std::sin(a), cosT};
        // The square root spreads points evenly over the disc: a quarter of the draws, those under
        // 0.25, land within half the radius, which is a quarter of the area.
        const float rr = shapeRadius * std::sqrt(random01());
        const float b = random01() * 6.2831853f;
        offset = {rr * std::cos(b), rr * std::sin(b), 0};
    }
    Particle p;
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.transformPoint(offset);
        p.velocity = t.rotation() * dir * startSpeed;
    } else {
        p.position = offset;
        p.velocity = dir * startSpeed;
    }
    p.lifetime = std::max(1e-3f, startLifetime);
    // Variation only shrinks: startSize 2 with 0.25 gives sizes from 2 down to 1.5.
    p.size = startSize * (1 - glm::clamp(sizeVariation, 0.0f, 1.0f) * random01());
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (!playing_ || dt <= 0) return;

    // Age and move the live particles.
    Vec3 gravity{0, -kGravity * gravityModifier, 0};
    // Local particles are stored in the object's axes, so world-down is turned into them;
    // otherwise a tilted emitter would tilt the fall with it.
    if (simulationSpace == SimulationSpace::Local)
        gravity = transform().inverseTransformDirection(gravity);
    // Clamped because a long step would otherwise reverse the motion: damping 4 over 0.5 s gives
    // -1, which becomes 0.
    const float keep = std::max(0.0f, 1 - damping * dt);
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = p.velocity * keep + gravity * dt;
        p.position += p.velocity * dt;
        if (out != i) particles_[out] = p;  // closes the gap of those that died
        ++out;
    }
    particles_.resize(out);

    if (emitting_) {
        float t = dt;
        if (delayLeft_ > 0) {
            const float used = std::min(delayLeft_, t);
            delayLeft_ -= used;
            t -= used;
        }
        const float density = Quality::settings().particleDensity;
        const float cycle = std::max(1e-3f, duration);
        // Split at the cycle's end so that a long step skips no loop: from the start of a 1 s
        // cycle, 2.5 s runs as 1, 1 and 0.5.
        while (t > 0 && emitting_) {
            const float step = std::min(t, cycle - cycleTime_);
            // Fractions carry over: at 10 a second and density 1, steps of 0.016 s add 0.16 each;
            // the seventh reaches 1.12, emits one and leaves 0.12.
            emitDebt_ += rateOverTime * density * step;
            const int n = int(emitDebt_);
            emitDebt_ -= float(n);
            emit(n);
            cycleTime_ += step;
            t -= step;
            for (size_t b = 0; b < bursts.size(); ++b) {
                // bursts may have grown since the cycle began; the added ones count as not yet
                // fired.
                if (b >= burstFired_.size()) burstFired_.resize(bursts.size(), false);
                if (!burstFired_[b] && bursts[b].time <= cycleTime_) {
                    burstFired_[b] = true;
                    const int c = bursts[b].count;
                    // A burst keeps at least one particle at low density: 3 at 0.1 rounds to 0 and
                    // becomes 1.
                    emit(c <= 0 ? 0 : std::max(1, int(std::lround(float(c) * density))));
                }
            }
            if (cycleTime_ >= cycle - 1e-6f) {
                if (loop) {
                    startCycle();
                } else {
                    cycleTime_ = cycle;
                    emitting_ = false;
                }
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::colorAt(const Particle& p) const {
    Color c = p.color;
    if (colorOverLifetime.empty()) return c;
    const float t = clamp01(p.age / p.lifetime);
    Color m = colorOverLifetime.front().color;
    if (t >= colorOverLifetime.back().time) {
        m = colorOverLifetime.back().color;
    } else {
        for (size_t i = 1; i < colorOverLifetime.size(); ++i) {
            const ColorKey& a = colorOverLifetime[i - 1];
            const ColorKey& b = colorOverLifetime[i];
            if (t <= b.time) {
                // Before the first key u is 0, which holds that key's colour. Between keys at 0.2
                // and 0.6, t 0.3 gives u 0.25. Keys must be in ascending time.
                const float u = t <= a.time ? 0 : inverseLerp(a.time, b.time, t);
                m = {lerp(a.color.r, b.color.r, u), lerp(a.color.g, b.color.g, u),
                     lerp(a.color.b, b.color.b, u), lerp(a.color.a, b.color.a, u)};
                break;
            }
        }
    }
    return {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
}

float ParticleSystem::sizeAt(const Particle& p) const {
    if (sizeOverLifetime.empty()) return p.size;
    return p.size * sizeOverLifetime.evaluate(clamp01(p.age / p.lifetime));
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position
                                                     : transform().transformPoint(p.position);
}

}  // namespace eng
