#pragma once
// VoiceMixer: the mixing core. The audio thread (the SDL callback, or the main thread for
// the null device) calls render(); the main thread sends commands through a lock-free
// queue and reads each voice's state from atomics. Clips are kept alive by holders that
// the main thread hands over with a play command and gets back (to free on the main
// thread) when the voice lets go, so the audio thread never frees memory.
//
// Every change of what is heard passes through a short gain ramp (about 3 ms): starting,
// stopping, pausing, restarting and seeking never click. Pitch resamples the clip with
// linear interpolation. Output is interleaved stereo float at the device's rate.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/spsc_queue.h"

namespace eng {

using ClipHolder = std::shared_ptr<const AudioClip>;

struct VoiceParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    uint8_t group = 0;  ///< mixer group index (AudioMixer)
};

struct VoiceCommand {
    enum class Type : uint8_t { Play, Stop, Pause, Resume, Params, Seek, GroupGains };
    Type type = Type::Stop;
    uint16_t slot = 0;
    uint32_t generation = 0;     ///< Play: the slot's new generation
    ClipHolder* clip = nullptr;  ///< Play: ownership passes to the mixer
    VoiceParams params;
    double seconds = 0;            ///< Play / Seek: the clip position
    std::array<float, 4> gains{};  ///< GroupGains: linear gain of each group
};

class VoiceMixer {
  public:
    static constexpr int kMaxVoices = 256;
    static constexpr int kMaxGroups = 4;
    static constexpr int kRampFrames = 128;

    explicit VoiceMixer(int sampleRate);
    ~VoiceMixer();
    VoiceMixer(const VoiceMixer&) = delete;
    VoiceMixer& operator=(const VoiceMixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // ---- main thread ------------------------------------------------------------------
    /// False when the queue is full (the caller keeps the command and sends it later).
    bool send(const VoiceCommand& c) { return commands_.push(c); }
    /// Frees the clip holders the mixer has let go of.
    void collectGarbage();
    /// The generation of the slot's last play that has reached its end by itself.
    uint32_t endedGeneration(int slot) const {
        return status_[slot].ended.load(std::memory_order_acquire);
    }
    /// The generation the mixer is playing (or fading into) on the slot.
    uint32_t startedGeneration(int slot) const {
        return status_[slot].started.load(std::memory_order_acquire);
    }
    /// Seconds into the clip of the slot's current play.
    double position(int slot) const {
        return status_[slot].seconds.load(std::memory_order_acquire);
    }
    /// Number of voices audible after the last render.
    int activeVoices() const { return active_.load(std::memory_order_acquire); }

    // ---- audio thread -----------------------------------------------------------------
    /// Mixes `frames` stereo frames into `out` (overwritten).
    void render(float* out, int frames);
    /// Everything render() does but the mixing (the null device, which nobody hears):
    /// voices move on, ramp, end and start exactly as there, at a cost per voice rather
    /// than per sample. What would have been mixed is noted so advancedPeak() can tell.
    void advance(int frames);
    /// The peak level of the last advance()'s block, mixed on demand (0 when silent or
    /// after collectGarbage()). Same thread as advance().
    float advancedPeak() const;

  private:
    struct Voice {
        ClipHolder* holder = nullptr;
        const AudioClip* clip = nullptr;
        double pos = 0;  // frames into the clip
        VoiceParams params;
        uint32_t generation = 0;
        bool running = false;
        bool paused = false;
        float gain = 0;
        // Applied once the voice has faded to silence.
        ClipHolder* next = nullptr;
        uint32_t nextGeneration = 0;
        double nextSeconds = 0;
        bool nextPaused = false;
        bool stopPending = false;
        double seekSeconds = -1;
    };
    struct Status {
        std::atomic<uint32_t> started{0};
        std::atomic<uint32_t> ended{0};
        std::atomic<double> seconds{0};
    };
    void apply(const VoiceCommand& c);
    void release(ClipHolder*& h);
    bool needsSilence(const Voice& v) const {
        return v.stopPending || v.next || v.seekSeconds >= 0 || v.paused;
    }
    void applyPending(Voice& v, int slot);
    template <bool Mix>
    void run(float* out, int frames);
    template <bool Mix>
    void renderVoice(Voice& v, int slot, float* out, int frames);

    // A stretch of one voice in the last advance()'s block: `frames` output frames from
    // clip position `pos` in steps of `step`, the gain starting at `gain` and moving by `dg`.
    struct Segment {
        const AudioClip* clip;
        double pos, step;
        float gain, dg;
        int offset, frames;
        bool loop;
    };
    std::vector<Segment> segments_;
    int blockFrames_ = 0;

    int sampleRate_;
    std::array<Voice, kMaxVoices> voices_;
    // One past the highest slot ever given a clip: the slots above it have never played,
    // so a block need not look at them.
    int usedVoices_ = 0;
    std::array<Status, kMaxVoices> status_;
    std::array<float, kMaxGroups> gains_{1, 1, 1, 1};
    SpscQueue<VoiceCommand, 4096> commands_;
    SpscQueue<ClipHolder*, 8192> garbage_;
    std::vector<ClipHolder*> garbageOverflow_;  // audio thread; only if the queue is full
    std::atomic<int> active_{0};
};

}  // namespace eng
