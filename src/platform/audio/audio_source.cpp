/*
 * Turns the component's fields and calls into requests on one voice slot of the engine's audio
 * system. The slot is taken at the first play, kept through stops so later plays reuse it, and
 * given back on destruction. Until then the other controls do nothing, and without an audio system
 * the source stays silent.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace eng {

REFLECT_FIELDS(AudioSource, clip, volume, pitch, loop, playOnAwake, outputAudioMixerGroup)
REFLECT_METHODS(AudioSource, play, stop, pause, unPause)

VoiceParams AudioSource::params() const {
    VoiceParams p;
    p.volume = std::max(0.f, volume);
    // A negative pitch becomes 0; nothing plays backwards.
    p.pitch = std::clamp(pitch, 0.f, 3.f);
    p.loop = loop;
    p.group = uint8_t(outputAudioMixerGroup ? outputAudioMixerGroup->index() : AudioMixer::Master);
    return p;
}

void AudioSource::onCreate() {
    if (auto* a = AudioSystem::of(engine())) a->addSource(this);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    auto* a = AudioSystem::of(engine());
    if (a && slot_ >= 0) {
        // Stop comes before release: releasing marks the slot as stopped, and a stop after that
        // would return without telling the mixer.
        a->stop(slot_);
        a->releaseSlot(slot_);
    }
    if (a) a->removeSource(this);
    slot_ = -1;
}

void AudioSource::play() {
    auto* a = AudioSystem::of(engine());
    if (!a || !clip) return;
    if (slot_ < 0) slot_ = a->acquireSlot();
    // No voice was free. The slot stays −1, so the next play asks again.
    if (slot_ < 0) return;
    a->play(slot_, clip, params());
}

void AudioSource::stop() {
    if (slot_ < 0) return;
    if (auto* a = AudioSystem::of(engine())) a->stop(slot_);
}

void AudioSource::pause() {
    if (slot_ < 0) return;
    if (auto* a = AudioSystem::of(engine())) a->pause(slot_);
}

void AudioSource::unPause() {
    if (slot_ < 0) return;
    if (auto* a = AudioSystem::of(engine())) a->resume(slot_);
}

bool AudioSource::isPlaying() const {
    if (slot_ < 0) return false;
    auto* a = AudioSystem::of(engine());
    // Asking for the state also notices a clip that has ended by itself.
    return a && a->state(slot_) == AudioSystem::VoiceState::Playing;
}

bool AudioSource::isPaused() const {
    if (slot_ < 0) return false;
    auto* a = AudioSystem::of(engine());
    return a && a->state(slot_) == AudioSystem::VoiceState::Paused;
}

double AudioSource::time() const {
    if (slot_ < 0) return 0;
    auto* a = AudioSystem::of(engine());
    return a ? a->position(slot_) : 0;
}

void AudioSource::setTime(double seconds) {
    if (slot_ < 0) return;
    if (auto* a = AudioSystem::of(engine())) a->seek(slot_, seconds);
}

void AudioSource::sync() {
    if (slot_ < 0) return;
    // Called every frame; setParams sends nothing when the values equal those last sent.
    if (auto* a = AudioSystem::of(engine())) a->setParams(slot_, params());
}

}  // namespace eng
