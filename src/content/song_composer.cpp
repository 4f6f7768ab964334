/*
 * Turns a table of song styles into finished mono clips. Looking a title up in styles() gives a
 * Renderer its tempo, scale, patterns and seed; songForm() lays out the sections, and render()
 * walks them bar by bar, mixing notes into a dry buffer and a lead buffer. Each note is
 * synthesised once by an instrument function, then reused from a cache. When all bars are placed,
 * the lead buffer gets its echo and joins the dry one, which is then levelled, limited and faded.
 * Length queries share the form and frame arithmetic with rendering, so both give the same frame
 * count.
 */
#include "content/song_composer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "content/sound_synth.h"

namespace content {
namespace {

constexpr int R = SongComposer::kRate;
constexpr float kDt = 1.f / R;

enum class Voice { Kick, Snare, Hat, OpenHat, Bass, Pad, Lead, Pluck, EPiano, Power, SoftLead };

// ---- instruments -------------------------------------------------------------------------

Buffer kick() {
    Buffer b(size_t(0.35f * R));
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        // The pitch drops from 135 Hz towards 45 Hz with a 30 ms time constant. The phase is
        // summed sample by sample because the frequency changes; multiplying the current frequency
        // by t would give a different sweep.
        ph += (45 + 90 * std::exp(-t / 0.03f)) * kDt;
        b[i] = std::sin(kTwoPi * ph) * Synth::decay(t, 0.12f) + 0.3f * std::exp(-t / 0.002f);
    }
    return b;
}

Buffer snare(uint32_t seed) {
    Buffer b(size_t(0.25f * R));
    Noise n(seed);
    Svf bp;
    bp.set(2500, R, 1);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        bp.run(n.white());
        b[i] = 0.9f * (bp.band + 0.3f * bp.low) * Synth::decay(t, 0.06f) +
               0.5f * std::sin(kTwoPi * 185 * t) * Synth::decay(t, 0.04f);
    }
    return b;
}

// The buffer lasts five times tau, so the closed hat (0.025) takes 0.125 s and the open one (0.11)
// takes 0.55 s. Two high-passes in series cut the lows more steeply than one.
Buffer hat(float tau, uint32_t seed) {
    Buffer b(size_t((tau * 5) * R));
    Noise n(seed);
    OnePole hp1, hp2;
    hp1.set(7000, R);
    hp2.set(7000, R);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = hp2.high(hp1.high(n.white())) * Synth::decay(float(i) * kDt, tau);
    return b;
}

// The caller owns the phase, so every oscillator needs its own variable that lives across samples.
// One subtraction is enough to wrap it as long as hz stays below the sample rate.
float saw(float& ph, float hz) {
    ph += hz * kDt;
    if (ph >= 1) ph -= 1;
    return 2 * ph - 1;
}

Buffer bass(float hz, float len) {
    Buffer b(size_t((len + 0.05f) * R));
    Svf lp;
    float ph = 0, sub = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        // The cutoff is refreshed every 32 samples, which is 1 ms at 32 kHz: often enough for a
        // smooth sweep without recomputing the filter for each sample.
        if (i % 32 == 0) lp.set(180 + 900 * Synth::decay(t, 0.08f), R, 1.4f);
        lp.run(saw(ph, hz));
        sub += hz * kDt;
        // A 4 ms attack avoids a click at the start. After len the level falls to zero over 0.05
        // s, which is the extra time the buffer was given.
        const float env =
            std::min(1.f, t / 0.004f) * (t < len ? 1.f : std::max(0.f, 1 - (t - len) / 0.05f));
        b[i] = env * (0.8f * lp.low + 0.5f * std::sin(kTwoPi * sub));
    }
    return b;
}

// Sums two saws per chord note, detuned 0.4% up and down so that they beat slowly against each
// other. The 0.5 s release runs past len, so a bar's pad fades while the next bar's pad is still
// rising through its 0.35 s attack.
Buffer pad(const std::vector<float>& hz, float len, float cutoff) {
    const float release = 0.5f;
    Buffer b(size_t((len + release) * R));
    OnePole lp1, lp2;
    lp1.set(cutoff, R);
    lp2.set(cutoff, R);
    std::vector<float> ph(hz.size() * 2, 0);
    // Staggered start phases keep the saws from all jumping at the same sample. With three notes
    // they run from 0 to 0.65, inside the 0 to 1 range that saw() expects.
    for (size_t k = 0; k < ph.size(); ++k)
        ph[k] = 0.13f * float(k);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        float s = 0;
        for (size_t k = 0; k < hz.size(); ++k)
            s += saw(ph[2 * k], hz[k] * 1.004f) + saw(ph[2 * k + 1], hz[k] * 0.996f);
        const float env =
            std::min(1.f, t / 0.35f) * (t < len ? 1.f : std::max(0.f, 1 - (t - len) / release));
        b[i] = env * lp2.low(lp1.low(s)) * 0.25f;
    }
    return b;
}

Buffer lead(float hz, float len, bool square) {
    Buffer b(size_t((len + 0.08f) * R));
    OnePole lp;
    lp.set(square ? 2400 : 1800, R);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        // The vibrato is 0.6% deep at 5.2 Hz and grows in over the first quarter second, so short
        // notes stay nearly straight.
        const float vib = 1 + 0.006f * std::sin(kTwoPi * 5.2f * t) * std::min(1.f, t / 0.25f);
        ph += hz * vib * kDt;
        ph -= std::floor(ph);
        // The square is scaled to 0.6, while the triangle spans the full -1 to 1: phase 0 gives 1
        // and phase 0.5 gives -1.
        const float osc = square ? (ph < 0.5f ? 1.f : -1.f) * 0.6f : (4 * std::fabs(ph - 0.5f) - 1);
        const float env =
            std::min(1.f, t / 0.01f) * (t < len ? 1 - 0.3f * std::min(1.f, t / 0.4f)
                                                : 0.7f * std::max(0.f, 1 - (t - len) / 0.08f));
        b[i] = env * lp.low(osc);
    }
    return b;
}

// Karplus–Strong: a burst of noise in a tuned delay line that loses its brightness.
Buffer pluck(float hz, float len, uint32_t seed) {
    Buffer b(size_t((len + 0.6f) * R));
    // The line holds one period in whole samples: 440 Hz gives 32000 / 440 = 72.7, cut to 72. At
    // least two cells are needed so that a cell and its neighbour are different ones.
    const size_t n = std::max<size_t>(2, size_t(R / hz));
    Buffer line(n);
    Noise rng(seed);
    for (float& v : line)
        v = rng.white();
    size_t idx = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        const float cur = line[idx], nxt = line[(idx + 1) % n];
        // The two neighbours are summed, so the loop gain is twice this factor: 0.996 per pass
        // while the note is held, 0.94 once it is released, which makes the string die away
        // quickly.
        const float damp = t < len ? 0.498f : 0.47f;
        line[idx] = (cur + nxt) * damp;
        idx = (idx + 1) % n;
        b[i] = cur * std::min(1.f, t / 0.002f);
    }
    return b;
}

// Two-operator FM with a falling index: a soft electric-piano bell. The oscillator is a
// rotating phasor (two multiplies a sample instead of a sine call) and the decays are
// running products.
Buffer epiano(float hz, float len) {
    Buffer b(size_t((len + 0.3f) * R));
    const float w = kTwoPi * hz * kDt;
    const float cw = std::cos(w), sw = std::sin(w);
    const float kIdx = std::exp(-kDt / 0.25f), kEnv = std::exp(-kDt / 0.9f);
    float c = 1, s = 0, idx = 1.8f, decay = 1, phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        const float env = std::min(1.f, t / 0.003f) * decay *
                          (t < len ? 1.f : std::max(0.f, 1 - (t - len) / 0.3f));
        // The modulator s turns at the same frequency as the carrier phase. As idx sinks from 1.8
        // with a 0.25 s time constant, the overtones fade before the note does.
        b[i] = env * std::sin(phase + idx * s);
        // The new cosine waits in nc because the sine update below still needs the old one;
        // overwriting c first would break the rotation.
        const float nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
        phase += w;
        // Wrapping keeps the phase small, so float precision does not degrade over a long note.
        if (phase > kTwoPi) phase -= kTwoPi;
        idx *= kIdx;
        decay *= kEnv;
    }
    return b;
}

Buffer power(float hz, float len) {
    Buffer b(size_t((len + 0.04f) * R));
    OnePole lp;
    lp.set(2600, R);
    float a = 0, c = 0, d = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) * kDt;
        // The note carries its own harmony: the root, a fifth above (1.4983 is seven semitones)
        // and a quieter octave below. This is why compBar asks for a single note instead of a
        // triad with this voice.
        const float s = saw(a, hz) + saw(c, hz * 1.4983f) + 0.6f * saw(d, hz * 0.5f);
        const float env =
            std::min(1.f, t / 0.003f) * (t < len ? 1.f : std::max(0.f, 1 - (t - len) / 0.04f));
        // The low-pass comes after the tanh so that it also softens the harmonics the distortion
        // adds.
        b[i] = env * lp.low(std::tanh(s * 2.5f)) * 0.5f;
    }
    return b;
}

// ---- the songs ---------------------------------------------------------------------------

struct Style {
    SongInfo info;
    int root;                 // MIDI note of the key
    std::vector<int> scale;   // seven semitone offsets
    std::vector<int> chords;  // scale degree of each bar's chord, repeating
    // One character per 16th of a bar, 'x' being a hit. The kick, snare, hat and bass patterns are
    // indexed from 0 to 15, so each needs 16 characters.
    const char* kickPat;
    const char* snarePat;
    const char* hatPat;
    const char* bassPat;
    const char* compPat;  // accompaniment hits ('x'); empty: a held pad
    Voice comp;
    Voice melody;
    float swing;  // delay of the off 16ths, in steps
    float padCutoff;
    uint32_t seed;
    float melodyDensity;
};

// Built on the first call and kept for the whole run, so a Renderer can hold a reference to an
// entry. Titles are the lookup key and the first match wins, so they must be unique.
const std::vector<Style>& styles() {
    static const std::vector<Style> s = {
        {{"Night Drive", "Neon Harbor", 100, "mellow, glowing synth night"},
         57,
         {0, 2, 3, 5, 7, 8, 10},
         {0, 5, 2, 6},
         "x...x...x...x...",
         "....x.......x...",
         "..x...x...x...x.",
         "x.x.x.x.x.x.x.x.",
         "",
         Voice::Pad,
         Voice::Lead,
         0,
         1400,
         7,
         0.45f},
        {{"Redline Rush", "The Gearheads", 150, "fast, loud, driving"},
         52,
         {0, 2, 3, 5, 7, 8, 10},
         {0, 6, 5, 6},
         "x.x...x.x.x...x.",
         "....x.......x...",
         "x.x.x.x.x.x.x.x.",
         "x.xxx.xxx.xxx.xx",
         "x..x..x...x.x...",
         Voice::Power,
         Voice::Lead,
         0,
         2200,
         19,
         0.6f},
        {{"Sunday Cruise", "Marigold Avenue", 88, "sunny, easy, smiling"},
         53,
         {0, 2, 4, 5, 7, 9, 11},
         {0, 5, 3, 4},
         "x......x..x.....",
         "....x.......x...",
         "xxxxxxxxxxxxxxxx",
         "x..x..x.x...x..x",
         "..x...x...x...x.",
         Voice::EPiano,
         Voice::SoftLead,
         0.35f,
         1800,
         29,
         0.4f},
        {{"Dust Devil", "Copper Canyon Trio", 120, "dusty, moody twang"},
         50,
         {0, 2, 3, 5, 7, 9, 10},
         {0, 3, 0, 6},
         "x.....x.x.....x.",
         "....x..x....x...",
         "x.xx.xx.xx.xx.x.",
         "x...x.x.x...x.x.",
         "",
         Voice::Pad,
         Voice::Pluck,
         0.5f,
         900,
         37,
         0.5f},
    };
    return s;
}

// Identifies a rendered note within one song. The length is kept in whole steps, not seconds, so
// that equal notes compare exactly.
struct NoteKey {
    Voice v;
    int midi;
    int steps;
    bool operator<(const NoteKey& o) const {
        return std::tie(v, midi, steps) < std::tie(o.v, o.midi, o.steps);
    }
};

enum Part { Intro, Verse, Chorus, Break, Outro };

// Sections: intro, then verse and chorus (with one break) until the song is long enough,
// then the outro. The length check keeps every song over a minute. `seconds` is the
// length of the form; the song has a tail of 1.5 s after it.
std::vector<std::pair<Part, int>> songForm(float stepSeconds, float& seconds) {
    const float barSeconds = 16 * stepSeconds;
    std::vector<std::pair<Part, int>> form{{Intro, 4}};
    seconds = 4 * barSeconds;
    bool broke = false;
    while (seconds < 56) {
        for (Part p : {Verse, Chorus}) {
            form.push_back({p, 8});
            seconds += 8 * barSeconds;
        }
        if (!broke) {
            form.push_back({Break, 4});
            seconds += 4 * barSeconds;
            broke = true;
        }
    }
    form.push_back({Outro, 4});
    seconds += 4 * barSeconds;
    return form;
}

// Used by both the renderer and SongComposer::frames(), so the length reported in advance matches
// the clip. Changing the tail here changes both.
size_t songFrames(float seconds) {
    return size_t((seconds + 1.5f) * R);
}

float stepSecondsOf(const Style& s) {
    return 60.f / s.info.bpm / 4;
}

class Renderer {
  public:
    Renderer(const Style& s) : s_(s), stepSeconds_(stepSecondsOf(s)) {}

    std::shared_ptr<eng::AudioClip> render() {
        float seconds = 0;
        const auto form = songForm(stepSeconds_, seconds);
        const size_t total = songFrames(seconds);
        dry_.assign(total, 0);
        lead_.assign(total, 0);
        makeMotifs();

        int bar = 0;
        for (auto [part, bars] : form) {
            for (int k = 0; k < bars; ++k, ++bar) {
                // The chord follows the bar count of the whole song, not of the section.
                // Progressions are four bars long and sections four or eight, so every section
                // still opens on the first chord.
                const int degree = s_.chords[size_t(bar) % s_.chords.size()];
                const bool last = part == Outro && k == bars - 1;
                compBar(bar, degree, last);
                // The hats enter halfway through the four-bar intro and then play to the end of
                // the song.
                if (part != Intro || k >= 2) hats(bar);
                if (part == Verse || part == Chorus) {
                    drums(bar, k == bars - 1);
                    bassBar(bar, degree);
                }
                if (part == Outro && !last) bassBar(bar, degree);
                // A song with a plucked lead keeps its melody in the break; the others play an
                // arpeggio there, which uses the pluck voice itself.
                if (part == Chorus || (part == Break && s_.melody == Voice::Pluck))
                    melodyBar(bar, degree, k);
                if (part == Break && s_.melody != Voice::Pluck) arpBar(bar, degree);
            }
        }
        // The delay is three 16th steps, a dotted eighth: 0.45 s at 100 bpm. It runs before the
        // mix so that drums, bass and accompaniment stay without echo.
        echo(lead_, 0.75f * 4 * stepSeconds_, 0.32f, 0.3f);
        Synth::mixInto(dry_, lead_, 0, 0.55f);
        lead_ = {};
        master(dry_, seconds);
        return std::make_shared<eng::AudioClip>("song:" + s_.info.title, 1, R, std::move(dry_));
    }

  private:
    float barSeconds() const { return 16 * stepSeconds_; }
    // Turns a musical position into a frame, delaying odd steps by the swing. At 88 bpm with swing
    // 0.35, bar 2 step 3 lies at 35.35 steps of 0.1705 s, about 6.03 s.
    size_t at(int bar, float step) const {
        const bool off = int(step) % 2 == 1;
        return size_t((float(bar) * 16 + step + (off ? s_.swing : 0)) * stepSeconds_ * R);
    }
    // Degrees may lie outside 0 to 6 and carry into other octaves. With root 57 in the minor
    // scale, degree 8 in octave 1 splits into d = 1 and o = 1, giving 57 + 2 + 24 = 83. The double
    // modulo keeps d non-negative, so degree -1 becomes the seventh step one octave down.
    int degreeToMidi(int degree, int octave) const {
        const int d = ((degree % 7) + 7) % 7;
        const int o = (degree - d) / 7;
        return s_.root + s_.scale[size_t(d)] + 12 * (o + octave);
    }

    // The returned reference points into a std::map, so it stays valid when later notes are added.
    // The entry is inserted empty and then filled. Drums pass 0 for pitch and length, because
    // their sound depends on neither.
    const Buffer& note(Voice v, int midi, int steps) {
        auto [it, fresh] = cache_.try_emplace(NoteKey{v, midi, steps});
        if (!fresh) return it->second;
        const float hz = Synth::midiToHz(float(midi));
        const float len = float(steps) * stepSeconds_;
        switch (v) {
            case Voice::Kick:
                it->second = kick();
                break;
            case Voice::Snare:
                it->second = snare(s_.seed + 1);
                break;
            case Voice::Hat:
                it->second = hat(0.025f, s_.seed + 2);
                break;
            case Voice::OpenHat:
                it->second = hat(0.11f, s_.seed + 3);
                break;
            case Voice::Bass:
                it->second = bass(hz, len);
                break;
            case Voice::Lead:
                it->second = lead(hz, len, true);
                break;
            case Voice::SoftLead:
                it->second = lead(hz, len, false);
                break;
            case Voice::Pluck:
                // The pitch is added to the seed so that different notes start from different
                // noise, while a repeated note stays identical.
                it->second = pluck(hz, len, s_.seed + uint32_t(midi));
                break;
            case Voice::EPiano:
                it->second = epiano(hz, len);
                break;
            case Voice::Power:
                it->second = power(hz, len);
                break;
            case Voice::Pad:
                break;  // chords: see compBar
        }
        return it->second;
    }

    // The last bar of a verse or chorus is a fill: steps 12, 14 and 15 get a snare whatever the
    // pattern says, the last two quieter at 0.45 so that they lead into the next section.
    void drums(int bar, bool fill) {
        for (int st = 0; st < 16; ++st) {
            if (s_.kickPat[st] == 'x')
                Synth::mixInto(dry_, note(Voice::Kick, 0, 0), at(bar, float(st)), 0.9f);
            const bool snareHit =
                s_.snarePat[st] == 'x' || (fill && st >= 12 && st % 1 == 0 && st != 13);
            if (snareHit)
                Synth::mixInto(dry_, note(Voice::Snare, 0, 0), at(bar, float(st)),
                               fill && st > 12 ? 0.45f : 0.63f);
        }
    }
    void hats(int bar) {
        for (int st = 0; st < 16; ++st)
            if (s_.hatPat[st] == 'x') {
                // Every second bar opens the hat on step 14, provided the pattern has a hit there.
                // The accents below rank quarter notes over eighths and eighths over the remaining
                // 16ths.
                const bool open = st == 14 && bar % 2 == 1;
                const float accent = st % 4 == 0 ? 0.3f : (st % 2 == 0 ? 0.22f : 0.14f);
                Synth::mixInto(dry_, note(open ? Voice::OpenHat : Voice::Hat, 0, 0),
                               at(bar, float(st)), 0.9f * accent);
            }
    }
    void bassBar(int bar, int degree) {
        for (int st = 0; st < 16; ++st) {
            if (s_.bassPat[st] != 'x') continue;
            int len = 1;
            // Measures the gap to the next hit or to the end of the bar. The note lasts that many
            // steps but never fewer than two, so hits on adjacent steps overlap slightly.
            while (st + len < 16 && s_.bassPat[st + len] != 'x')
                ++len;
            // Mostly the root, with the fifth on the last hit of a bar for movement.
            const bool fifth = st >= 12 && bar % 2 == 1;
            // Four scale degrees up is the fifth. It applies to each hit from step 12 on in odd
            // bars, counted from 0: with root 57 and degree 0 the bass moves from 33 to 40.
            const int midi = degreeToMidi(degree + (fifth ? 4 : 0), -2);
            Synth::mixInto(dry_, note(Voice::Bass, midi, std::max(1, len - 1) + 1),
                           at(bar, float(st)), 0.6f);
        }
    }
    void compBar(int bar, int degree, bool last) {
        // Stacks every other scale degree, so the scale decides whether the chord is major or
        // minor. Degree 5 on root 57 in the minor scale gives 65, 69 and 72.
        const std::vector<int> chord{degreeToMidi(degree, 0), degreeToMidi(degree + 2, 0),
                                     degreeToMidi(degree + 4, 0)};
        if (s_.comp == Voice::Pad || !*s_.compPat) {
            // The key doubles the degree and adds one for the final bar, because that pad is
            // rendered two bars long and must not be mistaken for the normal one of the same
            // chord.
            auto [it, fresh] = padCache_.try_emplace(degree * 2 + int(last));
            if (fresh) {
                std::vector<float> hz;
                for (int m : chord)
                    hz.push_back(Synth::midiToHz(float(m)));
                it->second = pad(hz, barSeconds() * (last ? 2.f : 1.f), s_.padCutoff);
            }
            Synth::mixInto(dry_, it->second, at(bar, 0), 0.54f);
            return;
        }
        for (int st = 0; st < 16; ++st) {
            if (s_.compPat[st] != 'x') continue;
            const int len = s_.comp == Voice::Power ? 2 : 1;
            if (s_.comp == Voice::Power) {
                Synth::mixInto(dry_, note(Voice::Power, chord[0] - 12, len), at(bar, float(st)),
                               0.42f);
            } else {
                for (int m : chord)
                    Synth::mixInto(dry_, note(s_.comp, m, len), at(bar, float(st)), 0.21f);
            }
        }
        // The final bar adds the whole chord held for 16 steps under its usual hits, so that the
        // song ends on a sustained sound.
        if (last)
            for (int m : chord)
                Synth::mixInto(dry_, note(s_.comp, m, 16), at(bar, 0), 0.18f);
    }

    // step counts from 0 to 31 across two bars, and degree is relative to the chord of the bar in
    // which the note is played.
    struct MotifNote {
        int step, len, degree;
    };
    // Two-bar motifs from chord tones with passing notes; the second answers the first.
    void makeMotifs() {
        Noise rng(s_.seed);
        for (auto& motif : motifs_) {
            motif.clear();
            int st = 0;
            while (st < 32) {
                // A beat (every fourth step) is always given a note when the walk lands on it;
                // other steps are skipped by chance. The random draw comes first in the condition,
                // so it is used up on beats too; swapping the two tests would change every melody.
                if (rng.unit() > s_.melodyDensity && st % 4 != 0) {
                    st += 2;
                    continue;
                }
                const int len = rng.unit() < 0.6f ? 2 : (rng.unit() < 0.5f ? 4 : 1);
                const float r = rng.unit();
                const int degree = r < 0.3f   ? 0
                                   : r < 0.5f ? 2
                                   : r < 0.7f ? 4
                                   : r < 0.8f ? 1
                                   : r < 0.9f ? 5
                                              : 7;
                // The length is cut at the end of the motif: a four-step note starting at step 30
                // becomes two steps long.
                motif.push_back({st, std::min(len, 32 - st), degree});
                st += len;
            }
        }
    }
    void melodyBar(int bar, int degree, int k) {
        // Bars 0 and 1 of a section play the first motif, bars 2 and 3 the second, and so on in
        // turn. For k = 3 that is the second motif's steps 16 to 31, so its step 20 sounds on step
        // 4 of the bar. Adding the chord's degree shifts the same motif with the harmony.
        const auto& motif = motifs_[(k / 2) % 2];
        const int half = k % 2;
        for (const MotifNote& n : motif) {
            if (n.step / 16 != half) continue;
            const int midi = degreeToMidi(degree + n.degree, 1);
            Synth::mixInto(lead_, note(s_.melody, midi, n.len), at(bar, float(n.step % 16)),
                           s_.melody == Voice::Pluck ? 0.7f : 0.45f);
        }
    }
    void arpBar(int bar, int degree) {
        // Root, third, fifth and octave, up and back down, one for each eighth note. Only even
        // steps are used, so swing does not affect it.
        static const int shape[8] = {0, 2, 4, 7, 4, 2, 0, 2};
        for (int st = 0; st < 16; st += 2)
            Synth::mixInto(lead_, note(Voice::Pluck, degreeToMidi(degree + shape[st / 2], 1), 2),
                           at(bar, float(st)), 0.5f);
    }

    // A darkening feedback echo, run in place through a delay line of one repeat.
    static void echo(Buffer& b, float delaySeconds, float feedback, float mix) {
        const size_t d = size_t(delaySeconds * R);
        // A delay of zero, or one at least as long as the buffer, leaves the sound unchanged.
        if (d == 0 || d >= b.size()) return;
        Buffer line(d, 0);  // the wet signal of the last `d` samples
        OnePole lp;
        lp.set(2500, R);
        size_t k = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            // The sample d frames back has already had its echo mixed in, so that share is
            // subtracted to recover the dry input. line[k] still holds the wet value from exactly
            // d frames ago, so it must be read before it is overwritten below.
            const float delayedDry =
                i >= d ? b[i - d] - mix * line[k] : 0;  // undo the wet already added there
            const float wet = i >= d ? lp.low(delayedDry + feedback * line[k]) : 0;
            line[k] = wet;
            b[i] += mix * wet;
            k = k + 1 == d ? 0 : k + 1;
        }
    }

    // Loudness to about −16 dBFS RMS; peaks are rounded off by a soft limiter instead of
    // clipped; fades at both ends.
    void master(Buffer& out, float seconds) {
        // Any constant offset is removed before the level is measured, since it would raise the
        // RMS and make the gain too low.
        OnePole dc;
        dc.set(25, R);
        for (float& v : out)
            v = dc.high(v);
        const float rms = Synth::rms(out);
        // A silent buffer keeps a gain of 1 instead of dividing by zero.
        const float gain = rms > 0 ? 0.17f / rms : 1;
        // Below the knee the signal passes straight; above it, a tanh curve bends it towards
        // the ceiling, so no sample clips and the cost stays with the rare peaks.
        constexpr float kKnee = 0.6f, kCeiling = 0.93f;
        for (float& v : out) {
            const float x = v * gain, a = std::fabs(x);
            // A level of 1.2 becomes 0.6 + 0.33 * tanh(0.6 / 0.33), about 0.91. The curve leaves
            // the knee with slope 1, so there is no corner where limiting begins.
            v = a <= kKnee ? x
                           : std::copysign(kKnee + (kCeiling - kKnee) *
                                                       std::tanh((a - kKnee) / (kCeiling - kKnee)),
                                           x);
        }
        // The fade starts two bars before the end of the form and runs through the tail. At 100
        // bpm that is from 62.4 s to 68.7 s, with the gain down to a quarter at the midpoint.
        const size_t fadeOutStart = size_t((seconds - 2 * barSeconds()) * R);
        for (size_t i = fadeOutStart; i < out.size(); ++i) {
            const float u = float(i - fadeOutStart) / float(out.size() - fadeOutStart);
            out[i] *= (1 - u) * (1 - u);
        }
        Synth::fadeEdges(out, R, 0.01f, 0.01f);
    }

    // A reference, not a copy: the style must outlive the renderer, which holds for entries of
    // styles().
    const Style& s_;
    float stepSeconds_;
    // lead_ collects the melody and arpeggio so that they alone pass through the echo; everything
    // else goes straight into dry_.
    Buffer dry_, lead_;
    std::map<NoteKey, Buffer> cache_;
    std::map<int, Buffer> padCache_;
    std::vector<MotifNote> motifs_[2];
};

}  // namespace

const std::vector<SongInfo>& SongComposer::songs() {
    static const std::vector<SongInfo> list = [] {
        std::vector<SongInfo> v;
        for (const Style& s : styles())
            v.push_back(s.info);
        return v;
    }();
    return list;
}

size_t SongComposer::frames(const std::string& title) {
    for (const Style& s : styles())
        if (s.info.title == title) {
            float seconds = 0;
            // Run for its seconds output alone; the section list is dropped and no audio is made.
            songForm(stepSecondsOf(s), seconds);
            return songFrames(seconds);
        }
    return 0;
}

std::shared_ptr<eng::AudioClip> SongComposer::make(const std::string& title) {
    // Each call uses a fresh Renderer whose note caches vanish with it, so asking for the same
    // title again synthesises the whole song anew.
    for (const Style& s : styles())
        if (s.info.title == title) return Renderer(s).render();
    return nullptr;
}

}  // namespace content
