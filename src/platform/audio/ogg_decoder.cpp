// Ogg Vorbis decoding for AudioClip, with stb_vorbis compiled into this one unit.
#include <climits>
#include <cstdlib>

#include "platform/audio/audio_clip.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
// The decoder leaves one-letter macros behind.
#undef L
#undef C
#undef R

namespace eng {

// Decodes the whole stream in one call to interleaved 16-bit samples, then converts them to floats
// for the clip. Failures come back as a result that starts with the clip's name.
Result<std::shared_ptr<AudioClip>> AudioClip::decodeOgg(const std::vector<uint8_t>& bytes,
                                                        std::string name) {
    using Out = Result<std::shared_ptr<AudioClip>>;
    // The size test comes first so the four signature bytes can be read; the upper limit is there
    // because the decoder takes the length as an int.
    if (bytes.size() < 4 || bytes.size() > size_t(INT_MAX) || bytes[0] != 'O' || bytes[1] != 'g' ||
        bytes[2] != 'g' || bytes[3] != 'S')
        return Out::failure(name + ": not an Ogg Vorbis file");
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        // The decoder allocates the buffer with malloc, so each way out from here on frees it;
        // freeing null does nothing.
        std::free(pcm);
        return Out::failure(name + ": the Ogg Vorbis stream cannot be decoded");
    }
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        std::free(pcm);
        return Out::failure(name + ": unsupported channel count or sample rate");
    }
    // The frame count is per channel: 48000 stereo frames need 96000 floats.
    std::vector<float> samples(size_t(frames) * size_t(channels));
    // Dividing by 32768 maps −32768 to exactly −1 and 32767 to just under 1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(pcm[i]) / 32768.f;
    std::free(pcm);
    return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

}  // namespace eng
