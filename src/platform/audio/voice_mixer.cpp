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
    while (auto h = garbage_.pop()) delete *h;
}

void VoiceMixer::release(ClipHolder*& h) {
    if (!h) return;
    if (!garbage_.push(h)) garbageOverflow_.push_back(h);
    h = nullptr;
}

void VoiceMixer::apply(const VoiceCommand& c) {
    using T = VoiceCommand::Type;
    if (c.type == T::GroupGains) {
        for (int i = 0; i < kMaxGroups; ++i) gains_[i] = c.gains[i];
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
            if (v.next) v.nextPaused = true;
            else v.paused = true;
            break;
        case T::Resume:
            if (v.next) v.nextPaused = false;
            else v.paused = false;
            break;
        case T::Params: v.params = c.params; break;
        case T::Seek:
            if (v.next) v.nextSeconds = c.seconds;
            else if (v.running) v.seekSeconds = c.seconds;
            break;
        case T::GroupGains: break;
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
        const float target = needsSilence(v) ? 0.f : std::max(0.f, v.params.volume * gains_[v.params.group % kMaxGroups]);
        // A segment either ramps the gain to its target or holds it steady.
        int n = frames - done;
        float dg = 0;
        if (v.gain != target) {
            const float diff = target - v.gain;
            const int rampLen = std::max(1, int(std::ceil(std::fabs(diff) / rampStep)));
            n = std::min(n, rampLen);
            dg = diff / float(rampLen);
        }
        const float* data = clip.samples().data();
        const int ch = clip.channels();
        const double total = double(clip.frames());
        const double step = std::max(0.f, v.params.pitch) * double(clip.sampleRate()) / sampleRate_;
        const bool loop = v.params.loop;
        float g = v.gain;
        double pos = v.pos;
        float* o = out + size_t(done) * 2;
        int i = 0;
        bool ended = false;
        for (; i < n; ++i) {
            if (pos >= total) {
                if (loop && total > 0) {
                    pos = std::fmod(pos, total);
                } else {
                    ended = true;
                    break;
                }
            }
            const size_t i0 = size_t(pos);
            const float frac = float(pos - double(i0));
            size_t i1 = i0 + 1;
            const bool last = i1 >= clip.frames();
            if (last) i1 = loop ? 0 : i0;
            g += dg;
            const float* a = data + i0 * ch;
            const float* b = data + i1 * ch;
            const float l = a[0] + (b[0] - a[0]) * frac;
            const float r = ch > 1 ? a[1] + (b[1] - a[1]) * frac : l;
            o[2 * i] += l * g;
            o[2 * i + 1] += r * g;
            pos += step;
        }
        if (i == n && dg != 0) g = target;  // no drift from summing the steps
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
    // Holders that did not fit the garbage queue last time go first.
    while (!garbageOverflow_.empty() && garbage_.push(garbageOverflow_.back())) garbageOverflow_.pop_back();
    while (auto c = commands_.pop()) apply(*c);
    int active = 0;
    for (int s = 0; s < kMaxVoices; ++s) {
        Voice& v = voices_[s];
        if (!v.running && !v.next) continue;
        renderVoice(v, s, out, frames);
        if (v.clip) status_[s].seconds.store(v.pos / v.clip->sampleRate(), std::memory_order_release);
        if (v.running && v.gain > 0) ++active;
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    active_.store(active, std::memory_order_release);
}

}  // namespace eng
