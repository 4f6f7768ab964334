#pragma once
// AudioClip: immutable PCM sound, interleaved float samples in −1 … 1, with its channel
// count and sample rate. Made by synthesis (content/) or read from a WAV file (8-, 16-,
// 24-, 32-bit integer or 32-bit float PCM, any rate, 1–8 channels) or an Ogg Vorbis file. Shared by
// std::shared_ptr; the mixer keeps a clip alive while a voice plays it. Loading and
// writing run on the main thread; reading samples is safe from any thread.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace eng {

class AudioClip {
  public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);
    /// A clip whose samples are made by `make` the first time anything needs them (its
    /// length, frames or samples): a long song costs nothing until it is first played.
    AudioClip(std::string name, int channels, int sampleRate,
              std::function<std::vector<float>()> make);
    /// The same with the length known beforehand: only the samples wait for their first
    /// use, so a voice can play it silently (the null device) without making it at all.
    /// What `make` returns is cut or padded with silence to `frames`.
    AudioClip(std::string name, int channels, int sampleRate, size_t frames,
              std::function<std::vector<float>()> make);

    /// "sound:Backfire", "song:...", or the file path it came from.
    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const {
        if (!knownFrames_) ready();
        return frames_;
    }
    /// Seconds.
    double length() const { return double(frames()) / sampleRate_; }
    const std::vector<float>& samples() const {
        ready();
        return samples_;
    }
    /// True once the samples exist (always for a clip made from samples). Any thread.
    bool samplesReady() const { return !make_ || ready_.load(std::memory_order_acquire); }
    /// Makes the samples now if they wait for their first use (any thread; once).
    void prepare() const { ready(); }
    /// Moves the samples out of a clip that nothing else holds (it is empty after).
    std::vector<float> takeSamples() {
        ready();
        frames_ = 0;
        return std::move(samples_);
    }

    /// Decodes a RIFF/WAVE file image; a clear error for anything malformed.
    static Result<std::shared_ptr<AudioClip>> decodeWav(const std::vector<uint8_t>& bytes,
                                                        std::string name);
    /// Decodes an Ogg Vorbis file image.
    static Result<std::shared_ptr<AudioClip>> decodeOgg(const std::vector<uint8_t>& bytes,
                                                        std::string name);
    static Result<std::shared_ptr<AudioClip>> loadWav(const std::filesystem::path& path);
    /// A WAV or Ogg Vorbis file, told apart by its first bytes.
    static Result<std::shared_ptr<AudioClip>> loadFile(const std::filesystem::path& path);
    /// Writes 16-bit PCM WAV through a temporary file and a rename, so a failed write
    /// never leaves a half file behind.
    Result<Ok> writeWav(const std::filesystem::path& path) const;

  private:
    void ready() const {
        if (make_) std::call_once(made_, [this] { finish(); });
    }
    void finish() const;

    std::string name_;
    int channels_;
    int sampleRate_;
    mutable size_t frames_ = 0;
    mutable std::vector<float> samples_;
    std::function<std::vector<float>()> make_;
    mutable std::once_flag made_;
    mutable std::atomic<bool> ready_{false};
    bool knownFrames_ = false;
};

}  // namespace eng
