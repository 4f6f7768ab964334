/*
 * Turns WAV bytes into interleaved float clips, writes clips back as 16-bit WAV, and makes the
 * samples of lazy clips on demand. Loading reads the whole file into memory, then picks a decoder
 * from the leading bytes; failures travel back as Result messages that start with the clip name or
 * path. A lazy clip runs its maker once, through ready() and finish(), and the mutable sample
 * fields are filled there even on a const clip. Code that touches samples_ directly must call
 * ready() first, as writeWav does.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {
namespace {

// Builds the value byte by byte, so it works at unaligned addresses and on hosts of either byte
// order. The caller guarantees four readable bytes.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(std::max(1, channels)),
      sampleRate_(std::max(1, sampleRate)),
      samples_(std::move(samples)) {
    // Drops an incomplete last frame: 7 samples in stereo become 6, giving 3 frames. This relies
    // on channels_ being at least 1, as clamped above.
    samples_.resize(samples_.size() - samples_.size() % channels_);
    frames_ = samples_.size() / channels_;
}

AudioClip::AudioClip(std::string name, int channels, int sampleRate,
                     std::function<std::vector<float>()> make)
    : name_(std::move(name)),
      channels_(std::max(1, channels)),
      sampleRate_(std::max(1, sampleRate)),
      make_(std::move(make)) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, size_t frames,
                     std::function<std::vector<float>()> make)
    : AudioClip(std::move(name), channels, sampleRate, std::move(make)) {
    // With the length known, frames() returns it without calling ready(), so asking for the length
    // never runs the maker.
    frames_ = frames;
    knownFrames_ = true;
}

// Runs under call_once from ready(), so concurrent first users wait for one run.
void AudioClip::finish() const {
    samples_ = make_();
    if (knownFrames_) {
        // frames_ stays as it is: other threads read it while the samples are made.
        samples_.resize(frames_ * size_t(channels_), 0.f);
    } else {
        samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
        frames_ = samples_.size() / size_t(channels_);
    }
    // Stored last: the release pairs with the acquire in samplesReady(), so a thread that sees
    // true also sees the finished samples.
    ready_.store(true, std::memory_order_release);
}

Result<std::shared_ptr<AudioClip>> AudioClip::decodeWav(const std::vector<uint8_t>& b,
                                                        std::string name) {
    using R = Result<std::shared_ptr<AudioClip>>;
    auto fail = [&](const std::string& why) {
        return R::failure(name + ": not a usable WAV file: " + why);
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("no RIFF/WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Chunks may come in any order and carry padding; sizes are checked against the file
    // so a truncated or lying header cannot read past the end.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(&b[at + 4]);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
        // adding a huge size to body could on a 32-bit size_t.
        if (size > b.size() - body) {
            if (std::memcmp(&b[at], "data", 4) == 0) {  // a stream cut short: take what is there
                data = &b[body];
                dataSize = b.size() - body;
                break;
            }
            return fail("a chunk runs past the end of the file");
        }
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            if (size < 16) return fail("the format chunk is too short");
            format = le16(&b[body]);
            channels = le16(&b[body + 2]);
            rate = int(le32(&b[body + 4]));
            bits = le16(&b[body + 14]);
            // The extensible layout keeps the real format code in the first two bytes of its
            // sub-format field, 24 bytes into the chunk.
            if (format == 0xFFFE && size >= 40) format = le16(&b[body + 24]);  // extensible
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            data = &b[body];
            dataSize = size;
        }
        // Chunks are padded to even length, and the pad byte is not counted in size: a 5-byte body
        // advances 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1);
    }
    if (!format) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 8)
        return fail("unsupported channel count " + std::to_string(channels));
    if (rate < 1000 || rate > 384000)
        return fail("unsupported sample rate " + std::to_string(rate));
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return fail("only PCM (8/16/24/32-bit) and 32-bit float are read");
    const size_t bytes = size_t(bits / 8);
    // Integer division ignores a trailing partial sample, which a cut stream can leave: 7 bytes of
    // 16-bit data give 3 samples.
    const size_t count = dataSize / bytes;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        float v = 0;
        if (flt) {
            uint32_t u = le32(p);
            std::memcpy(&v, &u, 4);
            // NaN would pass through the clamp unchanged, so non-finite values become silence
            // first.
            if (!std::isfinite(v)) v = 0;
            v = std::clamp(v, -1.f, 1.f);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
            v = (float(p[0]) - 128.f) / 128.f;
        } else if (bits == 16) {
            v = float(int16_t(le16(p))) / 32768.f;
        } else if (bits == 24) {
            // The three bytes fill the top of the word so that the shift back down extends the
            // sign: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t s =
                int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            v = float(s) / 8388608.f;
        } else {
            v = float(double(int32_t(le32(p))) / 2147483648.0);
        }
        out[i] = v;
    }
    return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(out));
}

namespace {
Result<std::vector<uint8_t>> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<std::vector<uint8_t>>::failure(path.string() + ": cannot be opened");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}
}  // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::loadWav(const std::filesystem::path& path) {
    auto bytes = readBytes(path);
    if (!bytes.ok()) return Result<std::shared_ptr<AudioClip>>::failure(bytes.error());
    return decodeWav(bytes.value(), path.string());
}

Result<std::shared_ptr<AudioClip>> AudioClip::loadFile(const std::filesystem::path& path) {
    auto bytes = readBytes(path);
    if (!bytes.ok()) return Result<std::shared_ptr<AudioClip>>::failure(bytes.error());
    const auto& b = bytes.value();
    // Anything without the Ogg signature, even a file under four bytes, goes to the WAV decoder,
    // whose header check reports it.
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return decodeOgg(b, path.string());
    return decodeWav(b, path.string());
}

Result<Ok> AudioClip::writeWav(const std::filesystem::path& path) const {
    ready();  // a clip made on first use is made now
    std::string s;
    const uint32_t dataBytes = uint32_t(samples_.size() * 2);
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size excludes its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, uint16_t(channels_));
    put32(s, uint32_t(sampleRate_));
    put32(s, uint32_t(sampleRate_ * channels_ * 2));
    put16(s, uint16_t(channels_ * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (float v : samples_) {
        const float c = std::clamp(v, -1.f, 1.f);
        // Scaling by 32767 keeps +1 inside int16_t, where 32768 would overflow. Full scale
        // therefore reads back as 32767/32768, slightly below 1.
        put16(s, uint16_t(int16_t(std::lrint(c * 32767.f))));
    }
    // The temporary file sits beside the target, so the rename stays within one directory.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Result<Ok>::failure(tmp.string() + ": cannot be written");
        out.write(s.data(), std::streamsize(s.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state before the
        // old file is replaced.
        out.flush();
        if (!out) {
            // Closed before removal because Windows refuses to delete an open file.
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return Result<Ok>::failure(tmp.string() + ": write failed");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return Result<Ok>::failure(path.string() + ": cannot be replaced: " + ec.message());
    }
    return Ok{};
}

}  // namespace eng
