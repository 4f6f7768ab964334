#include "platform/render/gl_texture.h"

#include <algorithm>
#include <vector>

#include "platform/render/texture.h"

namespace eng {

GLuint glTextureName(Texture* t) {
    if (!t) return 0;
    if (t->glName == 0 || t->uploadedVersion != t->version()) {
        if (t->glName == 0) glGenTextures(1, &t->glName);
        glBindTexture(GL_TEXTURE_2D, t->glName);
        // Our pixels start at the top row; GL's first row is v = 0, the bottom.
        const size_t row = size_t(t->width()) * 4;
        std::vector<uint8_t> flipped(t->pixels().size());
        for (int y = 0; y < t->height(); ++y)
            std::copy_n(&t->pixels()[size_t(t->height() - 1 - y) * row], row,
                        &flipped[size_t(y) * row]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        const bool nearest = t->filter == TextureFilter::Nearest;
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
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
