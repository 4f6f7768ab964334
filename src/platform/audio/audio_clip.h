#pragma once
// AudioClip: immutable PCM sound, interleaved float samples in −1 … 1, with its channel
// count and sample rate. Made by synthesis (content/) or read from a WAV file (16-, 24-,
// 32-bit integer or 32-bit float PCM, any rate, 1–8 channels). Shared by
// std::shared_ptr; the mixer keeps a clip alive while a voice plays it. Loading and
// writing run on the main thread; reading samples is safe from any thread.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace eng {

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

    /// "sound:Backfire", "song:...", or the file path it came from.
    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const { return frames_; }
    /// Seconds.
    double length() const { return double(frames_) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }

    /// Decodes a RIFF/WAVE file image; a clear error for anything malformed.
    static Result<std::shared_ptr<AudioClip>> decodeWav(const std::vector<uint8_t>& bytes, std::string name);
    static Result<std::shared_ptr<AudioClip>> loadWav(const std::filesystem::path& path);
    /// Writes 16-bit PCM WAV through a temporary file and a rename, so a failed write
    /// never leaves a half file behind.
    Result<Ok> writeWav(const std::filesystem::path& path) const;

private:
    std::string name_;
    int channels_;
    int sampleRate_;
    size_t frames_;
    std::vector<float> samples_;
};

}  // namespace eng
