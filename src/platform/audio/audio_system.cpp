#include "platform/audio/audio_system.h"

#include <SDL2/SDL.h>
#ifndef FLIPDRIVE_WEB
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cmath>

#include "platform/app/facility.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace eng {
namespace {

#ifndef FLIPDRIVE_WEB  // a browser has no ALSA, and a page cannot load libraries
// ALSA prints its own lines to stderr when there is no sound card ("ALSA lib … cannot find
// card"); they go to the debug log instead. The library is reached at run time, as SDL
// reaches it, so the game needs no link to it.
void alsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    log::debug("ALSA {}:{} ({}): {}", file ? file : "?", line, function ? function : "?", text);
}

#endif

void quietAlsa() {
#ifndef FLIPDRIVE_WEB
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<int (*)(Handler)>(
                    dlsym(lib, "snd_lib_error_set_handler")))
                set(&alsaToLog);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

AudioSystem::AudioSystem(bool headless) {
    int rate = kSampleRate;
    if (!headless) {
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            quietAlsa();
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
                initialisedAudio_ = true;
            else
                log::warn("audio: no sound output ({}); playing silently", SDL_GetError());
        }
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            SDL_AudioSpec want{}, have{};
            want.freq = kSampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 512;  // about 11 ms: short enough for crashes to land with the hit
            want.callback = &AudioSystem::callback;
            want.userdata = this;
            device_ =
                SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (device_ == 0)
                log::warn("audio: the sound card did not open ({}); playing silently",
                          SDL_GetError());
            else
                rate = have.freq;
        }
    }
    // The mixer exists before the device starts pulling from it.
    mixer_ = std::make_unique<VoiceMixer>(rate);
    slots_.resize(VoiceMixer::kMaxVoices);
    for (int i = VoiceMixer::kMaxVoices - 1; i >= 0; --i)
        freeSlots_.push_back(i);
    if (device_) {
        log::info("audio: {} Hz stereo output", rate);
        SDL_PauseAudioDevice(device_, 0);
    }
}

AudioSystem::~AudioSystem() {
    for (Maker& m : makers_)
        m.thread.join();
    if (device_) SDL_CloseAudioDevice(device_);  // the callback thread has ended after this
    device_ = 0;
    mixer_.reset();
    if (initialisedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioSystem* AudioSystem::current() {
    Engine* e = Engine::current();
    return e ? e->system<AudioSystem>() : nullptr;
}

void AudioSystem::callback(void* self, Uint8* stream, int len) {
    static_cast<AudioSystem*>(self)->mixer_->render(reinterpret_cast<float*>(stream),
                                                    len / int(2 * sizeof(float)));
}

// ---- commands -----------------------------------------------------------------------------

void AudioSystem::send(const VoiceCommand& c) {
    // Order matters (a stop and a play of one slot), so once anything waits, all wait.
    if (!backlog_.empty() || !mixer_->send(c)) backlog_.push_back(c);
}

void AudioSystem::sendToSlot(VoiceCommand::Type type, int slot) {
    VoiceCommand c;
    c.type = type;
    c.slot = uint16_t(slot);
    send(c);
}

void AudioSystem::flush() {
    size_t n = 0;
    while (n < backlog_.size() && mixer_->send(backlog_[n]))
        ++n;
    backlog_.erase(backlog_.begin(), backlog_.begin() + long(n));
}

int AudioSystem::acquireSlot() {
    if (freeSlots_.empty()) {
        if (!warnedFull_)
            log::warn("audio: all {} voices are in use; a source stays silent",
                      VoiceMixer::kMaxVoices);
        warnedFull_ = true;
        return -1;
    }
    const int s = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[s].used = true;
    return s;
}

void AudioSystem::releaseSlot(int slot) {
    if (slot < 0 || slot >= int(slots_.size()) || !slots_[slot].used) return;
    Slot& s = slots_[slot];
    s.used = false;
    s.state = VoiceState::Stopped;
    s.clip.reset();
    freeSlots_.push_back(slot);
}

void AudioSystem::makeInBackground(const std::shared_ptr<AudioClip>& clip) {
    if (clip->samplesReady()) return;
#ifdef FLIPDRIVE_WEB
    clip->prepare();  // no threads in the browser: made on its first play
#else
    for (const Maker& m : makers_)
        if (m.clip == clip) return;
    makers_.push_back({clip, std::thread([c = clip] { c->prepare(); })});
#endif
}

void AudioSystem::joinMakers() {
    for (size_t i = 0; i < makers_.size();)
        if (makers_[i].clip->samplesReady()) {
            makers_[i].thread.join();
            makers_.erase(makers_.begin() + long(i));
        } else {
            ++i;
        }
}

void AudioSystem::play(int slot, const std::shared_ptr<AudioClip>& clip, const VoiceParams& p,
                       double from) {
    // A sound card needs the samples: a song is made beside the game, not on the main
    // thread, and plays on silently until it is there; an effect of a few seconds is made
    // now, so it is heard from its first sample.
    if (device_) {
        if (clip->frames() <= size_t(kMakeAtOnceSeconds * clip->sampleRate()))
            clip->prepare();
        else
            makeInBackground(clip);
    }
    Slot& s = slots_[slot];
    s.generation++;
    s.state = VoiceState::Playing;
    s.startSeconds = std::clamp(from, 0.0, clip->length());
    s.clip = clip;
    s.sent = p;
    VoiceCommand c;
    c.type = VoiceCommand::Type::Play;
    c.slot = uint16_t(slot);
    c.generation = s.generation;
    c.clip = new ClipHolder(clip);
    c.params = p;
    c.seconds = s.startSeconds;
    send(c);
}

void AudioSystem::stop(int slot) {
    Slot& s = slots_[slot];
    if (state(slot) == VoiceState::Stopped) return;
    s.state = VoiceState::Stopped;
    sendToSlot(VoiceCommand::Type::Stop, slot);
}

void AudioSystem::pause(int slot) {
    if (state(slot) != VoiceState::Playing) return;
    Slot& s = slots_[slot];
    s.startSeconds = position(slot);
    s.state = VoiceState::Paused;
    sendToSlot(VoiceCommand::Type::Pause, slot);
}

void AudioSystem::resume(int slot) {
    if (state(slot) != VoiceState::Paused) return;
    slots_[slot].state = VoiceState::Playing;
    sendToSlot(VoiceCommand::Type::Resume, slot);
}

void AudioSystem::seek(int slot, double seconds) {
    Slot& s = slots_[slot];
    if (state(slot) == VoiceState::Stopped || !s.clip) return;
    s.startSeconds = std::clamp(seconds, 0.0, s.clip->length());
    // Until the mixer has jumped, the position reads as the target.
    s.generation++;
    VoiceCommand c;
    c.type = VoiceCommand::Type::Play;
    c.slot = uint16_t(slot);
    c.generation = s.generation;
    c.clip = new ClipHolder(s.clip);
    c.params = s.sent;
    c.seconds = s.startSeconds;
    send(c);
    if (s.state == VoiceState::Paused) {
        sendToSlot(VoiceCommand::Type::Pause, slot);
    }
}

void AudioSystem::setParams(int slot, const VoiceParams& p) {
    Slot& s = slots_[slot];
    if (s.state == VoiceState::Stopped) return;
    if (p.volume == s.sent.volume && p.pitch == s.sent.pitch && p.loop == s.sent.loop &&
        p.group == s.sent.group)
        return;
    s.sent = p;
    VoiceCommand c;
    c.type = VoiceCommand::Type::Params;
    c.slot = uint16_t(slot);
    c.params = p;
    send(c);
}

AudioSystem::VoiceState AudioSystem::state(int slot) {
    if (slot < 0 || slot >= int(slots_.size())) return VoiceState::Stopped;
    Slot& s = slots_[slot];
    if (s.state == VoiceState::Playing && mixer_->endedGeneration(slot) == s.generation)
        s.state = VoiceState::Stopped;
    return s.state;
}

double AudioSystem::position(int slot) {
    const VoiceState st = state(slot);
    if (st == VoiceState::Stopped) return 0;
    const Slot& s = slots_[slot];
    if (st == VoiceState::Paused) return s.startSeconds;
    if (mixer_->startedGeneration(slot) != s.generation) return s.startSeconds;
    return mixer_->position(slot);
}

void AudioSystem::addSource(AudioSource* s) {
    sources_.push_back(s);
}

void AudioSystem::removeSource(AudioSource* s) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [s](const Ref<AudioSource>& r) { return !r || r.get() == s; }),
                   sources_.end());
}

// ---- frame hooks ------------------------------------------------------------------------------

void AudioSystem::beginFrame(Engine& e) {
    // The null device: the time since the last frame is played now, on real time, so
    // sources end when they would have on a sound card. The fraction of a sample frame
    // is carried so long runs do not drift.
    int frames = 0;
    if (!device_) {
        pendingFrames_ += double(e.time().unscaledDeltaTime) * mixer_->sampleRate();
        frames = int(pendingFrames_);
        pendingFrames_ -= frames;
        // A frame too short for a sample keeps the last block's level; its clips may be
        // let go below, so the level is taken while they are held.
        if (frames <= 0) (void)lastPeak();
    }
    mixer_->collectGarbage();
    if (!makers_.empty()) joinMakers();
    // Changes made between frames (tools, tests) go out before the null device plays.
    syncAll();
    if (device_ || frames <= 0) return;
    // Nobody hears the null device: its voices move on without being mixed.
    mixer_->advance(frames);
    peakKnown_ = false;
}

float AudioSystem::lastPeak() const {
    if (device_) return 0;
    if (!peakKnown_) {
        lastPeak_ = mixer_->advancedPeak();
        peakKnown_ = true;
    }
    return lastPeak_;
}

void AudioSystem::endFrame(Engine&) {
    syncAll();
}

void AudioSystem::syncAll() {
    for (auto& r : sources_)
        if (AudioSource* s = r.get()) s->sync();
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [](const Ref<AudioSource>& r) { return !r; }),
                   sources_.end());
    const auto& m = AudioMixer::main();
    if (m->version() != mixerVersion_) {
        mixerVersion_ = m->version();
        VoiceCommand c;
        c.type = VoiceCommand::Type::GroupGains;
        for (int i = 0; i < AudioMixer::kGroupCount; ++i)
            c.gains[i] = m->groupGain(i);
        send(c);
    }
    flush();
}

}  // namespace eng

FD_FACILITY("audio", 30, [](eng::Engine& e, const eng::Options&) {
    // One mixer per process; a new engine starts from the default levels.
    eng::AudioMixer::main()->reset();
    e.addSystem(std::make_unique<eng::AudioSystem>(e.config().headless));
    return true;
})
