#pragma once
// UiRenderer: draws the user interface in the renderer's overlay pass (after the 3D
// scene, blending on, depth off). Each frame it lays the interface out at the window's
// pixel size, builds the draw list and draws it with one vertex upload and one draw call
// per batch: untextured quads, glyphs from each face's atlas (coverage in the red channel;
// one GL texture per face, re-uploaded only when new glyphs were rasterised into it, so
// labels of several faces on one screen cost no uploads) and pictures (eng::Texture, uploaded the
// way the renderer does). Installed by the UI facility in windowed engines only. Its
// buffers live as long as the GL context (they are left to the context at exit); the
// program goes with the UI system, which ends before the renderer. Main thread only.
#include <cstdint>
#include <unordered_map>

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
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    /// The GL copy of a face's atlas and the atlas version it holds (fonts live for the
    /// process, so a face's address names it).
    struct Atlas {
        uint32_t texture = 0;
        uint64_t version = 0;
    };
    std::unordered_map<const void*, Atlas> atlases_;
};

}  // namespace eng
