#pragma once
// The GL name of a texture, uploading its pixels first when they changed since the last
// upload (rows flipped to GL's bottom-up order; filter, wrap and mipmaps as the texture
// says). One GL name per texture, shared by every pass that draws it, so a picture used by
// the scene and the interface is uploaded once. Needs a current GL context; main thread.
#include "platform/render/gl.h"

namespace eng {

class Texture;

/// 0 for a null texture.
GLuint glTextureName(Texture* texture);

}  // namespace eng
