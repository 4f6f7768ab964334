#include "content/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/sound_synth.h"

namespace content {
namespace {

constexpr int R = SoundEffects::kRate;
constexpr float kDt = 1.f / R;

// Two quick exhaust pops: a noise crack through a low-pass with a low thump beneath.
Buffer backfire(Buffer b) {
    Noise n(11);
    for (float start : {0.f, 0.085f}) {
        OnePole lp;
        lp.set(1800, R);
        const size_t at = size_t(start * R);
        for (size_t i = 0; at + i < b.size(); ++i) {
            const float t = float(i) * kDt;
            const float crack = lp.low(n.white()) * Synth::decay(t, 0.035f);
            const float thump = std::sin(kTwoPi * (70 - 30 * t) * t) * Synth::decay(t, 0.06f);
            b[at + i] += (start > 0 ? 0.75f : 1.f) * (1.6f * crack + 0.8f * thump);
        }
    }
    for (float& v : b)
        v = Synth::soft(v * 1.5f);
    return b;
}

// A tyre slapping an obstacle: a falling low sine and a short muffled rubber thud.
Buffer tireHit(Buffer b) {
    Noise n(23);
    OnePole lp;
    lp.set(350, R);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        phase += kTwoPi * (110 - 160 * t) * kDt;
        b[i] = std::sin(phase) * Synth::decay(t, 0.07f) +
               1.5f * lp.low(n.white()) * Synth::decay(t, 0.03f);
    }
    return b;
}

// Metal partials that do not fit one pitch, over a band of noise: a dent, not a bell.
void clank(Buffer& b, size_t at, const std::vector<float>& partials, float tau, float gain,
           uint32_t seed) {
    Noise n(seed);
    Svf bp;
    bp.set(2200, R, 2);
    for (size_t i = 0; at + i < b.size(); ++i) {
        const float t = float(i) * kDt;
        float s = 0;
        for (size_t k = 0; k < partials.size(); ++k)
            s += std::sin(kTwoPi * partials[k] * t) * Synth::decay(t, tau / (1 + 0.6f * float(k))) /
                 float(k + 1);
        bp.run(n.white());
        b[at + i] += gain * (0.6f * s + 0.9f * bp.band * Synth::decay(t, tau * 0.5f));
    }
}

Buffer lightCrash(Buffer b) {
    clank(b, 0, {523, 1147, 1871, 2630}, 0.16f, 1, 31);
    Noise n(32);
    OnePole lp;
    lp.set(200, R);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        b[i] += 2.f * lp.low(n.white()) * Synth::decay(t, 0.05f) +
                0.6f * std::sin(kTwoPi * 65 * t) * Synth::decay(t, 0.08f);
    }
    for (float& v : b)
        v = Synth::soft(v);
    return b;
}

// A big hit: a boom, a long broadband crunch whose brightness falls away, two metal
// clanks and a scatter of small high debris pings.
Buffer hardCrash(Buffer b) {
    Noise n(41);
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        if (i % 64 == 0) lp.set(5000 * Synth::decay(t, 0.25f) + 200, R, 0.8f);
        lp.run(n.white());
        const float boom = std::sin(kTwoPi * (55 - 12 * t) * t) * Synth::decay(t, 0.22f);
        b[i] += 1.3f * boom + 0.9f * lp.low * Synth::decay(t, 0.45f);
    }
    clank(b, 0, {311, 743, 1229, 1987}, 0.3f, 0.9f, 42);
    clank(b, size_t(0.09f * R), {467, 1013, 1663}, 0.22f, 0.6f, 43);
    Noise d(44);
    for (int k = 0; k < 14; ++k) {
        const size_t at = size_t((0.05f + 0.9f * d.unit()) * R);
        const float f = 2500 + 4000 * d.unit();
        for (size_t i = 0; i < size_t(0.05f * R) && at + i < b.size(); ++i) {
            const float t = float(i) * kDt;
            b[at + i] += 0.12f * std::sin(kTwoPi * f * t) * Synth::decay(t, 0.012f);
        }
    }
    for (float& v : b)
        v = Synth::soft(v * 1.2f);
    return b;
}

// Grinding metal on tarmac: band-passed noise with a rough, irregular amplitude. It starts
// at full level, because a continuing contact restarts it every physics step.
Buffer scrape(Buffer b) {
    Noise n(51), m(52);
    Svf bp;
    bp.set(1500, R, 3);
    OnePole am;
    am.set(30, R);
    for (size_t i = 0; i < b.size(); ++i) {
        bp.run(n.white());
        const float rough = 0.55f + 0.45f * std::fabs(am.low(m.white()) * 6);
        b[i] = bp.band * rough * 1.6f;
    }
    for (float& v : b)
        v = Synth::soft(v);
    return b;
}

// Two-tone horn (400 + 500 Hz, a major third) of buzzy pulses through a horn-shaped
// band-pass. Exactly one second of whole cycles, so it loops seamlessly while held.
Buffer horn(Buffer b) {
    Svf bp;
    bp.set(1100, R, 1.2f);
    for (int pass = 0; pass < 2; ++pass)  // the second pass plays the filter's settled state
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = float(i) * kDt;
            float s = 0;
            for (float f : {400.f, 500.f}) {
                const float ph = std::fmod(f * t, 1.f);
                s += ph < 0.3f ? 1.f : -0.43f;
            }
            bp.run(s);
            if (pass == 1) b[i] = Synth::soft(bp.band * 0.9f + bp.low * 0.2f);
        }
    return b;
}

// Engine tone at a firing frequency: a few harmonics with a pulse per firing and a
// little per-cycle roughness.
float engineSample(float& phase, float firing, Noise& n, float roughness) {
    phase += firing * kDt;
    if (phase >= 1) phase -= 1;
    const float p = phase * kTwoPi;
    const float pulse = std::exp(-6 * phase);
    return 0.55f * std::sin(p) + 0.3f * std::sin(2 * p + 0.4f) + 0.18f * std::sin(3 * p + 1.1f) +
           0.12f * std::sin(0.5f * p) + pulse * (0.5f + roughness * n.white());
}

Buffer engineLoop(Buffer b) {
    // 40 firings a second for exactly one second: every component repeats at the seam.
    Buffer cycle(size_t(R / 40));
    Noise n(61);
    for (float& v : cycle)
        v = n.white();
    OnePole lp;
    lp.set(900, R);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = float(i) * kDt;
            const float p = kTwoPi * 40 * t;
            const float pulse = std::exp(-6 * std::fmod(40 * t, 1.f));
            const float s = 0.55f * std::sin(p) + 0.3f * std::sin(2 * p + 0.4f) +
                            0.18f * std::sin(3 * p + 1.1f) + 0.15f * std::sin(0.5f * p) +
                            pulse * (0.4f + 0.25f * cycle[i % cycle.size()]);
            const float y = lp.low(s);
            if (pass == 1) b[i] = Synth::soft(y * 1.3f);
        }
    return b;
}

Buffer engineStartUp(Buffer b) {
    Noise n(71);
    OnePole lp;
    lp.set(1200, R);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        float s = 0;
        if (t < 0.75f) {
            // The starter motor: a whine cranking the engine over in uneven strokes.
            const float crank = 0.5f + 0.5f * std::sin(kTwoPi * 7 * t);
            s = 0.35f * std::sin(kTwoPi * 160 * t) * crank + 0.25f * n.white() * crank * crank;
        }
        if (t > 0.6f) {
            // It catches: revs flare to 70 firings a second, then settle at idle (40).
            const float u = t - 0.6f;
            const float firing = 40 + 30 * std::exp(-u / 0.35f) * std::min(1.f, u / 0.12f);
            const float level = std::min(1.f, u / 0.08f) * (t > 1.6f ? 1 - (t - 1.6f) / 0.3f : 1.f);
            s += level * engineSample(phase, firing, n, 0.3f);
        }
        b[i] = Synth::soft(lp.low(s) * 1.4f);
    }
    return b;
}

Buffer engineStop(Buffer b) {
    Noise n(81);
    OnePole lp;
    lp.set(800, R);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        const float firing = 40 * std::exp(-t / 0.5f) + 4;
        const float level = std::exp(-t / 0.45f);
        float s = level * engineSample(phase, firing, n, 0.5f);
        if (t > 0.9f && t < 1.05f)
            s += 0.3f * std::sin(kTwoPi * 30 * t) * (1 - (t - 0.9f) / 0.15f);  // last shudder
        b[i] = Synth::soft(lp.low(s) * 1.4f);
    }
    return b;
}

// A soft saw voice with vibrato and a gentle envelope, for the jingles.
void toneInto(Buffer& b, float start, float length, float hz, float gain, float vibrato) {
    const size_t at = size_t(start * R), n = size_t(length * R);
    OnePole lp;
    lp.set(hz * 3, R);
    float ph = 0;
    for (size_t i = 0; i < n && at + i < b.size(); ++i) {
        const float t = float(i) * kDt;
        ph += hz * (1 + vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.f, t / 0.3f)) * kDt;
        const float saw = 2 * (ph - std::floor(ph)) - 1;
        const float env = std::min(1.f, t / 0.02f) * std::min(1.f, (length - t) / 0.08f);
        b[at + i] += gain * env * lp.low(saw);
    }
}

// "Wah wah wah waaah": three falling notes and a long sinking one.
Buffer levelFailed(Buffer b) {
    const float notes[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k)
        toneInto(b, 0.05f + 0.36f * k, 0.32f, Synth::midiToHz(notes[k]), 0.6f, 0.004f);
    toneInto(b, 1.13f, 1.1f, Synth::midiToHz(64), 0.6f, 0.018f);
    toneInto(b, 1.13f, 1.1f, Synth::midiToHz(52), 0.25f, 0.0f);
    for (float& v : b)
        v = Synth::soft(v * 1.2f);
    return b;
}

// A bright rising arpeggio of bell tones, C E G C, with a shimmer on the last note.
Buffer achievement(Buffer b) {
    const float notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) {
        const size_t at = size_t((0.0f + 0.09f * k) * R);
        const float f = Synth::midiToHz(notes[k]);
        const float tau = k == 3 ? 0.45f : 0.18f;
        for (size_t i = 0; at + i < b.size(); ++i) {
            const float t = float(i) * kDt;
            const float env = std::min(1.f, t / 0.003f) * Synth::decay(t, tau);
            b[at + i] += 0.4f * env *
                         (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2.01f * f * t) +
                          0.15f * std::sin(kTwoPi * 3.98f * f * t));
        }
    }
    Noise n(91);
    for (int k = 0; k < 10; ++k) {
        const size_t at = size_t((0.3f + 0.6f * n.unit()) * R);
        const float f = 3000 + 3000 * n.unit();
        for (size_t i = 0; i < size_t(0.12f * R) && at + i < b.size(); ++i) {
            const float t = float(i) * kDt;
            b[at + i] += 0.06f * std::sin(kTwoPi * f * t) * Synth::decay(t, 0.03f);
        }
    }
    return b;
}

// A short, dry tick for buttons.
Buffer buttonClick(Buffer b) {
    Noise n(101);
    OnePole hp;
    hp.set(3000, R);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        b[i] = std::sin(kTwoPi * 1800 * t) * Synth::decay(t, 0.008f) +
               0.4f * hp.high(n.white()) * Synth::decay(t, 0.002f);
    }
    return b;
}

struct Effect {
    const char* name;
    Buffer (*make)(Buffer silence);  // draws into silence of the effect's length
    float seconds;
    float peak;  // loudness balance between effects
    bool loops;  // keeps its ends as they are (no fades) so the seam is clean
};

const Effect kEffects[] = {
    {"Backfire", backfire, 0.42f, 0.9f, false},
    {"TireHit", tireHit, 0.28f, 0.7f, false},
    {"LightCrash", lightCrash, 0.7f, 0.8f, false},
    {"HardCrash", hardCrash, 1.7f, 0.95f, false},
    {"Scrape", scrape, 0.6f, 0.55f, false},
    {"Horn", horn, 1.0f, 0.6f, true},
    {"EngineStartUp", engineStartUp, 1.9f, 0.75f, false},
    {"EngineStop", engineStop, 1.4f, 0.7f, false},
    {"LevelFailed", levelFailed, 2.3f, 0.7f, false},
    {"Achievement", achievement, 1.5f, 0.7f, false},
    {"ButtonClick", buttonClick, 0.06f, 0.5f, false},
    {"EngineLoop", engineLoop, 1.0f, 0.6f, true},
};

}  // namespace

const std::vector<std::string>& SoundEffects::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const Effect& e : kEffects)
            v.push_back(e.name);
        return v;
    }();
    return n;
}

size_t SoundEffects::frames(const std::string& name) {
    for (const Effect& e : kEffects)
        if (name == e.name) return Synth::frames(e.seconds, R);
    return 0;
}

std::shared_ptr<eng::AudioClip> SoundEffects::make(const std::string& name) {
    for (const Effect& e : kEffects) {
        if (name != e.name) continue;
        Buffer b = e.make(Synth::silence(e.seconds, R));
        Synth::normalise(b, e.peak);
        if (!e.loops) Synth::fadeEdges(b, R, 0.0005f, 0.01f);
        return std::make_shared<eng::AudioClip>("sound:" + name, 1, R, std::move(b));
    }
    return nullptr;
}

}  // namespace content
