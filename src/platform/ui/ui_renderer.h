#pragma once
// UiRenderer: draws the user interface in the renderer's overlay pass (after the 3D
// scene, blending on, depth off). Each frame it lays the interface out at the window's
// pixel size, builds the draw list and draws it with one vertex upload and one draw call
// per batch: untextured quads, glyphs from the font atlas (coverage in the red channel,
// re-uploaded when new glyphs were rasterised) and pictures (eng::Texture, uploaded the
// way the renderer does). Installed by the UI facility in windowed engines only. Its GL
// objects live as long as the GL context (they are left to the context at exit). Main
// thread only.
#include <cstdint>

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
    uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
    int screenLoc_ = -1, kindLoc_ = -1, texLoc_ = -1;
    const void* atlasFont_ = nullptr;
    uint64_t atlasVersion_ = 0;
};

}  // namespace eng
