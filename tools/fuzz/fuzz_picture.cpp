// libFuzzer target: arbitrary bytes as a downloaded picture. Decoding returns a texture
// within the limits or an error; it never reads past the bytes, asks for memory the limits
// do not allow, crashes or leaks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::PictureLimits limits;
    limits.maxSide = 512;
    limits.maxPixels = 512 * 512;
    auto picture = eng::decodePicture(std::string_view(reinterpret_cast<const char*>(data), size), limits, "fuzz");
    if (picture.ok()) {
        volatile uint8_t sink = picture.value()->pixels().back();
        (void)sink;
    }
    return 0;
}
