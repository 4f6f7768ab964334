#include "platform/net/picture_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A decoder of our own, with internal linkage and only the formats a picture from the web
// may come in. Its dimension cap is a second guard behind the limits checked below.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 8192
// Zeroed memory: the JPEG decoder reads parts of its state that a broken file never set, and
// with the heap's leftovers there it followed a stale pointer into freed memory (found by
// fuzzing; tools/fuzz/seeds/fuzz_picture/stale-state.jpg). Zeroed, every run is alike.
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(p, size) realloc(p, size)
#define STBI_FREE(p) free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {
namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// stb_image sizes its buffer for the compressed data from the chunk lengths a PNG claims,
// so a few bytes that claim a 2 GiB chunk make it ask for 2 GiB. Every chunk must fit in
// the bytes we actually have.
bool pngChunksFit(std::string_view bytes, std::string& why) {
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return true;  // not PNG
    size_t at = 8;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    while (at + 8 <= bytes.size()) {
        const uint64_t length = bigEndian32(p + at);
        const uint64_t end = uint64_t(at) + 12 + length;  // length, type, data, crc
        if (end > bytes.size()) {
            why = "a PNG chunk claims " + std::to_string(length) + " bytes past the end of the file";
            return false;
        }
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at = size_t(end);
    }
    return true;  // truncated after the last whole chunk: stb reports it
}

}  // namespace

Result<std::shared_ptr<Texture>> decodePicture(std::string_view bytes, const PictureLimits& limits,
                                               const std::string& sourceName) {
    using R = Result<std::shared_ptr<Texture>>;
    if (bytes.empty()) return R::failure("empty picture");
    if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT32_MAX))
        return R::failure("picture of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                          std::to_string(limits.maxBytes));
    std::string why;
    if (!pngChunksFit(bytes, why)) return R::failure("not a picture (" + why + ")");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = int(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n))
        return R::failure(std::string("not a picture (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        int64_t(w) * int64_t(h) > limits.maxPixels)
        return R::failure("picture of " + std::to_string(w) + "x" + std::to_string(h) +
                          " pixels is over the limit of " + std::to_string(limits.maxSide) + " a side");
    int dw = 0, dh = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, size, &dw, &dh, &n, 4);
    if (!pixels) return R::failure(std::string("cannot decode the picture (") + stbi_failure_reason() + ")");
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        return R::failure("the picture's header and data disagree on its size");
    }
    auto texture = std::make_shared<Texture>(w, h);
    std::copy(pixels, pixels + size_t(w) * size_t(h) * 4, texture->pixels().begin());
    stbi_image_free(pixels);
    texture->name = sourceName;
    texture->mipmaps = false;
    texture->wrap = TextureWrap::Clamp;
    return texture;
}

}  // namespace eng
