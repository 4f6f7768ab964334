#pragma once
// The GL name of a texture, uploading its pixels first when they changed since the last
// upload (rows flipped to GL's bottom-up order; filter, wrap and mipmaps as the texture
// says). One GL name per texture, shared by every pass that draws it, so a picture used by
// the scene and the interface is uploaded once. Needs a current GL context; main thread.
#include "platform/render/gl.h"

#include <cstdint>
#include <vector>

namespace eng {

class Texture;

/// 0 for a null texture.
GLuint glTextureName(Texture* texture);

/// Uploads level 0 of the bound 2D texture (`channels` bytes a pixel, 1 as GL_R8 or 4 as
/// GL_RGBA8, rows in GL's order) and, with `mipmaps`, the levels below it down to 1 x 1.
///
/// Mesa's software renderer makes mip levels by drawing each one with a blit shader that it
/// compiles the first time a format is used (some 80 ms a format, kept in no shader cache)
/// and then rasterises; there, and for sides that are powers of two, the levels are worked
/// out here instead, the same way its blit filters them (mipLevelBelow). Everywhere else
/// the driver makes them (glGenerateMipmap), as before.
void uploadTexture2D(int width, int height, int channels, const uint8_t* pixels, bool mipmaps);

/// The mip level below a width x height picture (`channels` bytes a pixel, rows in either
/// order), each side halved but never below 1: every texel is the average of its 2 x 2
/// block, taken as the software renderer's linear blit takes it (each pair of a row
/// averaged with the half rounded up, then the two rows' results the same way), so the
/// levels match the driver's to the byte. Sides must be powers of two.
std::vector<uint8_t> mipLevelBelow(const uint8_t* pixels, int width, int height, int channels);

/// True where uploadTexture2D works the levels out itself (the renderer is Mesa's
/// llvmpipe); needs a current GL context. Asked once a process.
bool mipmapsMadeHere();

}  // namespace eng
