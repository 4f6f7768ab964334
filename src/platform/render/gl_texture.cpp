/*
 * Turns a Texture into a GL texture on demand and uploads it again when its version changes.
 * glTextureName flips the rows and hands them to uploadTexture2D, which fills the mip chain either
 * through GL or level by level with mipLevelBelow. The uploads act on whatever is bound to
 * GL_TEXTURE_2D, so a current context and a prior bind are required.
 */
#include "platform/render/gl_texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/texture.h"

namespace eng {
namespace {

// n & (n - 1) clears the lowest set bit: 64 leaves 0, 96 leaves 64.
bool powerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

bool mipmapsMadeHere() {
#ifdef FLIPDRIVE_GLES
    return false;  // WebGL: the browser's GPU makes them
#else
    // Asked once and kept, so the first call needs a current context: without one the name is null
    // and false would stick.
    static const bool llvmpipe = [] {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return name && std::strstr(name, "llvmpipe") != nullptr;
    }();
    return llvmpipe;
#endif
}

// Averages 2 x 2 texels in two rounded steps: 10, 11 over 20, 20 gives 11 and 20, then 16. An odd
// side rounds down and its last row or column is not read.
std::vector<uint8_t> mipLevelBelow(const uint8_t* src, int width, int height, int channels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    const size_t c = size_t(channels);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * c);
    // A side of 1 stays 1: its "pair" is the texel itself.
    const size_t dx = width > 1 ? c : 0, dy = height > 1 ? size_t(width) * c : 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src + size_t(y) * (height > 1 ? 2 : 1) * size_t(width) * c;
        uint8_t* o = &out[size_t(y) * size_t(w) * c];
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x) * (width > 1 ? 2 : 1) * c;
            for (size_t k = 0; k < c; ++k) {
                const int top = (p[k] + p[k + dx] + 1) >> 1;
                const int bottom = (p[k + dy] + p[k + dy + dx] + 1) >> 1;
                o[size_t(x) * c + k] = uint8_t((top + bottom + 1) >> 1);
            }
        }
    }
    return out;
}

void uploadTexture2D(int width, int height, int channels, const uint8_t* pixels, bool mipmaps) {
    const GLenum internal = channels == 1 ? GL_R8 : GL_RGBA8;
    const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    // Rows are tightly packed; the default alignment of 4 would misread a one-channel row 5 texels
    // wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (!mipmaps) return;
    // Odd sides would lose texels in the halving, so those sizes go to GL.
    if (!mipmapsMadeHere() || !powerOfTwo(width) || !powerOfTwo(height)) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    std::vector<uint8_t> level;
    const uint8_t* above = pixels;
    for (int l = 1, w = width, h = height; w > 1 || h > 1; ++l) {
        // The new level is built before the assignment frees the old buffer that above points
        // into.
        level = mipLevelBelow(above, w, h, channels);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, l, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        above = level.data();
    }
}

// Null gives 0. The texture is left bound only after an upload, so callers must bind the name
// themselves.
GLuint glTextureName(Texture* t) {
    if (!t) return 0;
    if (t->glName == 0 || t->uploadedVersion != t->version()) {
        if (t->glName == 0) glGenTextures(1, &t->glName);
        glBindTexture(GL_TEXTURE_2D, t->glName);
        // Our pixels start at the top row; GL's first row is v = 0, the bottom. Read, not
        // written: a picture whose pixels can be made again is then held in GL alone.
        const std::vector<uint8_t>& pixels = static_cast<const Texture&>(*t).pixels();
        const size_t row = size_t(t->width()) * 4;
        std::vector<uint8_t> flipped(pixels.size());
        for (int y = 0; y < t->height(); ++y)
            std::copy_n(&pixels[size_t(t->height() - 1 - y) * row], row, &flipped[size_t(y) * row]);
        uploadTexture2D(t->width(), t->height(), 4, flipped.data(), t->mipmaps);
        t->dropPixels();
        const bool nearest = t->filter == TextureFilter::Nearest;
        // Filter and wrap reach GL only along with an upload. A mipmap filter is chosen only when
        // the levels exist, as an incomplete chain cannot be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        t->mipmaps ? (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                   : (nearest ? GL_NEAREST : GL_LINEAR));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t->uploadedVersion = t->version();
    }
    return t->glName;
}

}  // namespace eng
