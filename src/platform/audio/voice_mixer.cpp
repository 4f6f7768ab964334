#include "platform/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

VoiceMixer::VoiceMixer(int sampleRate) : sampleRate_(std::max(8000, sampleRate)) {
    garbageOverflow_.reserve(kMaxVoices * 4);
}

VoiceMixer::~VoiceMixer() {
    // Only called once the audio thread has stopped; everything left goes back now.
    while (auto c = commands_.pop())
        if (c->clip) delete c->clip;
    for (Voice& v : voices_) {
        delete v.holder;
        delete v.next;
    }
    collectGarbage();
}

void VoiceMixer::collectGarbage() {
    // The recorded block may name clips whose holders go now.
    segments_.clear();
    while (auto h = garbage_.pop())
        delete *h;
}

void VoiceMixer::release(ClipHolder*& h) {
    if (!h) return;
    if (!garbage_.push(h)) garbageOverflow_.push_back(h);
    h = nullptr;
}

void VoiceMixer::apply(const VoiceCommand& c) {
    using T = VoiceCommand::Type;
    if (c.type == T::GroupGains) {
        for (int i = 0; i < kMaxGroups; ++i)
            gains_[i] = c.gains[i];
        return;
    }
    if (c.slot >= kMaxVoices) {
        ClipHolder* h = c.clip;
        release(h);
        return;
    }
    Voice& v = voices_[c.slot];
    switch (c.type) {
        case T::Play:
            // The new play waits until the old one has faded out (at once when silent).
            usedVoices_ = std::max(usedVoices_, c.slot + 1);
            release(v.next);
            v.next = c.clip;
            v.nextGeneration = c.generation;
            v.nextSeconds = c.seconds;
            v.nextPaused = false;
            v.stopPending = false;
            v.seekSeconds = -1;
            v.params = c.params;
            break;
        case T::Stop:
            release(v.next);
            v.stopPending = v.running;
            v.seekSeconds = -1;
            break;
        case T::Pause:
            if (v.next)
                v.nextPaused = true;
            else
                v.paused = true;
            break;
        case T::Resume:
            if (v.next)
                v.nextPaused = false;
            else
                v.paused = false;
            break;
        case T::Params:
            v.params = c.params;
            break;
        case T::Seek:
            if (v.next)
                v.nextSeconds = c.seconds;
            else if (v.running)
                v.seekSeconds = c.seconds;
            break;
        case T::GroupGains:
            break;
    }
}

void VoiceMixer::applyPending(Voice& v, int slot) {
    if (v.stopPending) {
        v.stopPending = false;
        v.running = false;
        v.paused = false;
        v.clip = nullptr;
        release(v.holder);
    }
    if (v.next) {
        release(v.holder);
        v.holder = v.next;
        v.next = nullptr;
        v.clip = v.holder->get();
        v.generation = v.nextGeneration;
        v.pos = std::clamp(v.nextSeconds * v.clip->sampleRate(), 0.0, double(v.clip->frames()));
        v.paused = v.nextPaused;
        v.running = v.clip->frames() > 0;
        status_[slot].started.store(v.generation, std::memory_order_release);
        if (!v.running) {
            status_[slot].ended.store(v.generation, std::memory_order_release);
            release(v.holder);
            v.clip = nullptr;
        }
    }
    if (v.seekSeconds >= 0 && v.clip) {
        v.pos = std::clamp(v.seekSeconds * v.clip->sampleRate(), 0.0, double(v.clip->frames()));
        v.seekSeconds = -1;
    }
}

namespace {

// Output frames a voice at `pos` can play before it reaches the clip's end: the smallest
// k with pos + k·step ≥ total, at most `limit`. Positions are always the segment's start
// plus a whole number of steps, so mixing and the silent advance land on the same values.
int framesBeforeEnd(double pos, double step, double total, int limit) {
    if (pos >= total) return 0;
    if (!(step > 0) || pos + double(limit) * step < total) return limit;
    int k = int(std::clamp(std::ceil((total - pos) / step), 0.0, double(limit)));
    while (k > 0 && pos + double(k - 1) * step >= total)
        --k;
    while (k < limit && pos + double(k) * step < total)
        ++k;
    return k;
}

}  // namespace

template <bool Mix>
void VoiceMixer::renderVoice(Voice& v, int slot, float* out, int frames) {
    const float rampStep = 1.f / kRampFrames;
    int done = 0;
    while (done < frames) {
        if (needsSilence(v) && (v.gain <= 0 || !v.running)) {
            v.gain = 0;
            const bool wasPaused = v.paused && !v.stopPending && !v.next && v.seekSeconds < 0;
            if (wasPaused) return;  // held silent at its position until resumed
            applyPending(v, slot);
            if (!v.running) return;
            continue;
        }
        if (!v.running) return;
        const AudioClip& clip = *v.clip;
        const float target =
            needsSilence(v) ? 0.f
                            : std::max(0.f, v.params.volume * gains_[v.params.group % kMaxGroups]);
        // A segment either ramps the gain to its target or holds it steady.
        int n = frames - done;
        float dg = 0;
        if (v.gain != target) {
            const float diff = target - v.gain;
            const int rampLen = std::max(1, int(std::ceil(std::fabs(diff) / rampStep)));
            n = std::min(n, rampLen);
            dg = diff / float(rampLen);
        }
        const int ch = clip.channels();
        const size_t clipFrames = clip.frames();
        const double total = double(clipFrames);
        const double step = std::max(0.f, v.params.pitch) * double(clip.sampleRate()) / sampleRate_;
        const bool loop = v.params.loop;
        // Samples that are still being made (a song made in the background) are not mixed:
        // the voice goes on silently, so it stays where it would be with them.
        const bool audible = Mix && clip.samplesReady();
        const float* data = audible ? clip.samples().data() : nullptr;
        float g = v.gain;
        double pos = v.pos;
        int i = 0;
        bool ended = false;
        while (i < n) {
            if (pos >= total) {
                if (loop && total > 0) {
                    pos = std::fmod(pos, total);
                } else {
                    ended = true;
                    break;
                }
            }
            const int k = framesBeforeEnd(pos, step, total, n - i);
            if (audible) {
                float* o = out + size_t(done + i) * 2;
                for (int j = 0; j < k; ++j) {
                    const double p = pos + double(j) * step;
                    const size_t i0 = size_t(p);
                    const float frac = float(p - double(i0));
                    size_t i1 = i0 + 1;
                    if (i1 >= clipFrames) i1 = loop ? 0 : i0;
                    g += dg;
                    const float* a = data + i0 * ch;
                    const float* b = data + i1 * ch;
                    const float l = a[0] + (b[0] - a[0]) * frac;
                    const float r = ch > 1 ? a[1] + (b[1] - a[1]) * frac : l;
                    o[2 * j] += l * g;
                    o[2 * j + 1] += r * g;
                }
            } else {
                if (!Mix && k > 0) segments_.push_back({&clip, pos, step, g, dg, done + i, k, loop});
                if (dg != 0)
                    for (int j = 0; j < k; ++j)
                        g += dg;
            }
            pos += double(k) * step;
            i += k;
        }
        if (i == n && dg != 0) g = target;  // no drift from summing the steps
        // The last sample has played: the end belongs to this block, not the next one.
        if (!ended && !loop && pos >= total) ended = true;
        if (loop && total > 0 && pos >= total) pos = std::fmod(pos, total);
        v.gain = g;
        v.pos = pos;
        done += i;
        if (ended) {
            v.running = false;
            v.paused = false;
            v.gain = 0;
            v.clip = nullptr;
            release(v.holder);
            status_[slot].ended.store(v.generation, std::memory_order_release);
            // A play waiting behind this one starts in the same block.
            if (v.next) continue;
            return;
        }
    }
}

void VoiceMixer::render(float* out, int frames) {
    std::fill(out, out + size_t(frames) * 2, 0.f);
    run<true>(out, frames);
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

void VoiceMixer::advance(int frames) {
    segments_.clear();
    blockFrames_ = frames;
    run<false>(nullptr, frames);
}

template <bool Mix>
void VoiceMixer::run(float* out, int frames) {
    // Holders that did not fit the garbage queue last time go first.
    while (!garbageOverflow_.empty() && garbage_.push(garbageOverflow_.back()))
        garbageOverflow_.pop_back();
    while (auto c = commands_.pop())
        apply(*c);
    int active = 0;
    for (int s = 0; s < usedVoices_; ++s) {
        Voice& v = voices_[s];
        if (!v.running && !v.next) continue;
        renderVoice<Mix>(v, s, out, frames);
        if (v.clip)
            status_[s].seconds.store(v.pos / v.clip->sampleRate(), std::memory_order_release);
        if (v.running && v.gain > 0) ++active;
    }
    active_.store(active, std::memory_order_release);
}

float VoiceMixer::advancedPeak() const {
    if (segments_.empty()) return 0;
    // The block mixed now from what the advance recorded, the same sums as render().
    std::vector<float> out(size_t(blockFrames_) * 2, 0.f);
    for (const Segment& s : segments_) {
        const AudioClip& clip = *s.clip;
        const float* data = clip.samples().data();
        const int ch = clip.channels();
        const size_t clipFrames = clip.frames();
        float g = s.gain;
        float* o = out.data() + size_t(s.offset) * 2;
        for (int j = 0; j < s.frames; ++j) {
            const double p = s.pos + double(j) * s.step;
            const size_t i0 = size_t(p);
            const float frac = float(p - double(i0));
            size_t i1 = i0 + 1;
            if (i1 >= clipFrames) i1 = s.loop ? 0 : i0;
            g += s.dg;
            const float* a = data + i0 * ch;
            const float* b = data + i1 * ch;
            const float l = a[0] + (b[0] - a[0]) * frac;
            const float r = ch > 1 ? a[1] + (b[1] - a[1]) * frac : l;
            o[2 * j] += l * g;
            o[2 * j + 1] += r * g;
        }
    }
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(std::clamp(v, -1.f, 1.f)));
    return peak;
}

}  // namespace eng
