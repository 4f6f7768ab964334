#include "platform/net/picture_decoder.h"

namespace eng {

Result<std::shared_ptr<Texture>> decodePicture(std::string_view bytes, const PictureLimits& limits,
                                               const std::string& sourceName) {
    auto texture = Texture::decode(bytes, limits);
    if (!texture.ok()) return texture;
    // A downloaded picture is shown whole on a panel: no repeat, no mipmaps.
    texture.value()->name = sourceName;
    texture.value()->mipmaps = false;
    texture.value()->wrap = TextureWrap::Clamp;
    return texture;
}

}  // namespace eng
