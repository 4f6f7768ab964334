#pragma once
// Decodes a downloaded picture (PNG, JPEG, BMP or GIF's first frame) into a Texture,
// within limits judged before any pixel memory is made: the encoded size, each side and
// the pixel count (PictureLimits, platform/render/texture.h). Anything that does not
// decode within them is an error text, never a crash. Safe to call from any thread (the
// HTTP worker decodes here). The decoding itself is Texture::decode, shared with files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/render/texture.h"

namespace eng {

/// A texture named `sourceName`, or why the bytes are not an acceptable picture.
Result<std::shared_ptr<Texture>> decodePicture(std::string_view bytes, const PictureLimits& limits,
                                               const std::string& sourceName);

}  // namespace eng
