// libFuzzer target: arbitrary bytes as a WAV file. Decoding returns a clip or an error; it
// never reads past the bytes, crashes or leaks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto clip = eng::AudioClip::decodeWav(bytes, "fuzz");
    if (clip.ok() && clip.value()->frames() > 0) {
        volatile float sink = clip.value()->samples().back();
        (void)sink;
    }
    return 0;
}
