#pragma once
// PNG (and JPEG) writing for screenshots and offline tools: the file is written whole to a temporary
// file beside the target and renamed over it, so a failed write leaves no half picture.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/result.h"

namespace eng {

/// `rgba` holds width*height*4 bytes, rows from the top.
Result<Ok> writePng(const std::filesystem::path& file, int width, int height,
                    const std::vector<uint8_t>& rgba);
/// The same as a JPEG of `quality` 1..100 (small pictures to ship, such as level pictures).
Result<Ok> writeJpeg(const std::filesystem::path& file, int width, int height,
                     const std::vector<uint8_t>& rgba, int quality = 85);
/// writeJpeg for a ".jpg" or ".jpeg" file, else writePng.
Result<Ok> writePicture(const std::filesystem::path& file, int width, int height,
                        const std::vector<uint8_t>& rgba);

}  // namespace eng
