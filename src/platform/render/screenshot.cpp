/*
 * Encodes RGBA pixels as PNG or JPEG in memory with stb_image_write, then puts the bytes on disk.
 * Both writers check the buffer, encode and end in writeBytes(), while writePicture() only chooses
 * between them by extension. Failures come back as a Result whose text starts with the file's
 * path.
 */
#include "platform/render/screenshot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {
// Appends, since the encoder may call this many times for one picture.
void appendBytes(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
}
Result<Ok> writeBytes(const std::filesystem::path& file, const std::string& bytes);
}  // namespace

Result<Ok> writeJpeg(const std::filesystem::path& file, int width, int height,
                     const std::vector<uint8_t>& rgba, int quality) {
    using R = Result<Ok>;
    // Multiplying as size_t keeps large sides from overflowing int. A 1280x720 picture needs
    // 3686400 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return R::failure(file.string() + ": no picture to write");
    std::string bytes;
    if (!stbi_write_jpg_to_func(appendBytes, &bytes, width, height, 4, rgba.data(),
                                std::clamp(quality, 1, 100)))
        return R::failure(file.string() + ": cannot encode the picture");
    return writeBytes(file, bytes);
}

Result<Ok> writePicture(const std::filesystem::path& file, int width, int height,
                        const std::vector<uint8_t>& rgba) {
    std::string ext = file.extension().string();
    // Lower-cased so that ".JPG" counts as JPEG; tolower needs the unsigned char cast for bytes
    // above 127.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" || ext == ".jpeg") return writeJpeg(file, width, height, rgba);
    return writePng(file, width, height, rgba);
}

Result<Ok> writePng(const std::filesystem::path& file, int width, int height,
                    const std::vector<uint8_t>& rgba) {
    using R = Result<Ok>;
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return R::failure(file.string() + ": no picture to write");
    std::string bytes;
    // Rows are packed without padding, so the stride is width * 4.
    if (!stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, rgba.data(), width * 4))
        return R::failure(file.string() + ": cannot encode the picture");
    return writeBytes(file, bytes);
}

namespace {
Result<Ok> writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    using R = Result<Ok>;
    // shot.png is written as shot.png.tmp in the same folder, which keeps the rename within one
    // directory.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return R::failure(file.string() + ": cannot create the file");
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed first so that an error in buffered data shows in the test below.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return R::failure(file.string() + ": write failed");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return R::failure(file.string() + ": cannot replace the file");
    }
    return Ok{};
}
}  // namespace

}  // namespace eng
