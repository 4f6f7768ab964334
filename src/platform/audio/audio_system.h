#pragma once
// AudioSystem: the main-thread side of the audio facility. It owns the VoiceMixer and the
// output device — the SDL audio device in a window, or the null device in headless runs
// (and when no sound card opens), which moves the voices on the same way on the main
// thread, advancing by each frame's real (unscaled) length, without mixing them. So a clip ends after its length, and
// AudioSource::isPlaying turns false, exactly as with a sound card; audio never follows
// the game's time scale.
//
// AudioSource talks to it through voice slots; the mixer group gains and the sources'
// volume / pitch / loop / group are forwarded once per frame at the end of the frame.
// Main thread only (the SDL callback runs VoiceMixer::render on SDL's audio thread).
#include <SDL2/SDL_audio.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/voice_mixer.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace eng {

class AudioSource;

class AudioSystem final : public EngineSystem {
  public:
    static constexpr int kSampleRate = 48000;
    /// With a sound card, a clip whose samples wait for their first use is made at its first
    /// play when it lasts at most this long (effects), else on a thread of its own (songs).
    static constexpr double kMakeAtOnceSeconds = 5;
    enum class VoiceState { Stopped, Playing, Paused };

    /// Opens the SDL device unless `headless` (falls back to the null device with a warning).
    explicit AudioSystem(bool headless);
    ~AudioSystem() override;

    static AudioSystem* of(Engine& e) { return e.system<AudioSystem>(); }
    static AudioSystem* current();

    bool hasDevice() const { return device_ != 0; }
    int sampleRate() const { return mixer_->sampleRate(); }
    VoiceMixer& mixer() { return *mixer_; }
    /// Peak level of the null device's last block (0 with a real device). The null device
    /// does not mix; the block is mixed when this is asked for.
    float lastPeak() const;

    // ---- voice slots (AudioSource) --------------------------------------------------------
    /// −1 when every voice is taken (warned once).
    int acquireSlot();
    void releaseSlot(int slot);
    void play(int slot, const std::shared_ptr<AudioClip>& clip, const VoiceParams& p,
              double fromSeconds = 0);
    void stop(int slot);
    void pause(int slot);
    void resume(int slot);
    void seek(int slot, double seconds);
    void setParams(int slot, const VoiceParams& p);
    VoiceState state(int slot);
    double position(int slot);

    void addSource(AudioSource* s);
    void removeSource(AudioSource* s);

    int order() const override { return -400; }
    void beginFrame(Engine& e) override;
    void endFrame(Engine& e) override;

  private:
    struct Slot {
        bool used = false;
        uint32_t generation = 0;
        VoiceState state = VoiceState::Stopped;
        double startSeconds = 0;
        std::shared_ptr<AudioClip> clip;
        VoiceParams sent;
    };
    struct Maker {
        std::shared_ptr<AudioClip> clip;
        std::thread thread;
    };
    void makeInBackground(const std::shared_ptr<AudioClip>& clip);
    void joinMakers();
    void send(const VoiceCommand& c);
    void sendToSlot(VoiceCommand::Type type, int slot);
    void flush();
    void syncAll();
    static void callback(void* self, Uint8* stream, int len);

    std::unique_ptr<VoiceMixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool initialisedAudio_ = false;
    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::vector<VoiceCommand> backlog_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Maker> makers_;  // clips being made for the sound card
    double pendingFrames_ = 0;
    uint64_t mixerVersion_ = 0;
    mutable float lastPeak_ = 0;
    mutable bool peakKnown_ = true;
    bool warnedFull_ = false;
};

}  // namespace eng
