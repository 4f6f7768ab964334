/*
 * Turns the interface's draw list into OpenGL calls: the whole list goes into one vertex and one
 * index buffer, then each batch is one indexed draw with a shared shader program. draw() is the
 * entry point; its first call builds the program and buffers through init(), and a failed build is
 * remembered, so later frames return at once. The screen size is handed over before the list is
 * requested, because layout runs inside buildDrawList() and works in those pixels. Blending stays
 * on, and depth test and culling stay off, for whatever is drawn next.
 */
#include "platform/ui/ui_renderer.h"

#include "platform/render/gl_texture.h"

#include "platform/render/gl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/font.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {

// Positions are pixels from the bottom left, so y needs no flip: on a screen 1920 wide, x = 960
// becomes 960 / 1920 * 2 - 1 = 0, the centre of clip space.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform vec2 uUvScale;  // a font atlas holds only the lower rows of its square: (1, 2^k)
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uUvScale;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The uKind values must match those chosen in draw(): 0 keeps the vertex colour, 1 scales only its
// alpha by the glyph's coverage, 2 tints the picture in all four channels.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uKind;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uKind == 1) c.a *= texture(uTex, vUv).r;
    else if (uKind == 2) c *= texture(uTex, vUv);
    fragColor = c;
}
)";

}  // namespace

bool UiRenderer::init() {
    std::string error;
    if (!program_.build("user interface", kVertex, kFragment, error)) {
        log::error("user interface: shader does not build: {}", error);
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the index buffer binding and the attribute layout, so it is bound
    // first; each attribute also captures the vertex buffer bound at that moment.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          (void*)offsetof(UiVertex, color));
    glBindVertexArray(0);
    return true;
}

// Replaces both buffers' storage, so a list of a new size needs no bookkeeping. It leaves vao_
// bound, which the draw calls that follow depend on.
void UiRenderer::upload(const UiDrawList& list) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(UiVertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
}

void UiRenderer::draw(int w, int h) {
    if (failed_) return;
    if (!ready_) {
        ready_ = init();
        failed_ = !ready_;
        if (failed_) return;
    }
    ui_.setScreenSize({float(w), float(h)});
    const UiDrawList& list = ui_.buildDrawList();
    if (list.batches().empty()) return;
    upload(list);
    program_.use();
    program_.set("uScreen", Vec2(float(w), float(h)));
    program_.set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque target keeps it opaque: source 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (const UiBatch& b : list.batches()) {
        int kind = 0;
        Vec2 uvScale(1);
        if (b.kind == UiTextureKind::FontAtlas) {
            const auto* font = static_cast<const Font*>(b.texture);
            Atlas& atlas = atlases_[font];
            if (!atlas.texture) glGenTextures(1, &atlas.texture);
            glBindTexture(GL_TEXTURE_2D, atlas.texture);
            if (font->atlasVersion() != atlas.version) {
                // Rows are one byte per pixel without padding; the default alignment of 4 would
                // shear an atlas whose width is not a multiple of 4.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->atlasSize(), font->atlasRows(), 0,
                             GL_RED, GL_UNSIGNED_BYTE, font->atlasPixels().data());
                // The default minifying filter expects mipmaps; none are uploaded, so without this
                // the texture would be incomplete.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                atlas.version = font->atlasVersion();
            }
            // With a square of 1024 and 256 rows uploaded, v is scaled by 4: row 128 is 0.125 of
            // the square and 0.5 of the texture.
            kind = 1;
            // Glyph uvs are fractions of the atlas's square; the texture is its lower rows.
            uvScale = Vec2(1, float(font->atlasSize()) / float(font->atlasRows()));
        } else if (b.kind == UiTextureKind::Texture) {
            glBindTexture(
                GL_TEXTURE_2D,
                glTextureName(const_cast<Texture*>(static_cast<const Texture*>(b.texture))));
            kind = 2;
        }
        program_.set("uKind", kind);
        program_.set("uUvScale", uvScale);
        // The last argument is a byte offset into the bound index buffer: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace eng
