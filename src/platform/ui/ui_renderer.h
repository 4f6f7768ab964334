#pragma once
// UiRenderer: draws the user interface in the renderer's overlay pass (after the 3D
// scene, blending on, depth off). Each frame it lays the interface out at the window's
// pixel size, builds the draw list and draws it with one vertex upload and one draw call
// per batch: untextured quads, glyphs from the font atlas (coverage in the red channel,
// re-uploaded when new glyphs were rasterised) and pictures (eng::Texture, uploaded the
// way the renderer does). Installed by the UI facility in windowed engines only. Its
// buffers live as long as the GL context (they are left to the context at exit); the
// program goes with the UI system, which ends before the renderer. Main thread only.
#include <cstdint>

#include "platform/render/gl_program.h"

namespace eng {

class UiSystem;
class UiDrawList;

class UiRenderer {
  public:
    explicit UiRenderer(UiSystem& ui) : ui_(ui) {}
    /// The overlay pass.
    void draw(int widthPx, int heightPx);

  private:
    bool init();
    void upload(const UiDrawList& list);

    UiSystem& ui_;
    bool ready_ = false, failed_ = false;
    GlProgram program_;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
    const void* atlasFont_ = nullptr;
    uint64_t atlasVersion_ = 0;
};

}  // namespace eng
