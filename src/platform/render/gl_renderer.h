#pragma once
// The OpenGL 3.3 drawing backend of the Renderer (private to the render facility): a
// forward renderer with a sky gradient, one shadow-casting directional light (shadow map
// sized by the quality level), up to eight point / spot / extra directional lights, linear
// fog, static scenery merged into one batch per material, transparent surfaces and
// particles drawn back to front, trails as ribbons, developer lines, then the overlay
// passes. The scene goes through a multisampled or scaled target when the quality level
// asks for anti-aliasing or a render scale below 1.
#include <memory>
#include <string>

#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace eng {

class GlRenderer final : public RenderBackend {
  public:
    /// Needs the window's context current; null with `error` when a shader fails.
    static std::unique_ptr<GlRenderer> create(std::shared_ptr<NativeWindow> window,
                                              std::string& error);
    ~GlRenderer() override;

    glm::ivec2 drawableSize() const override;
    void drawFrame(Renderer& renderer, Camera* camera, RenderStats& stats,
                   const std::vector<std::pair<int, Renderer::OverlayPass>>& overlays) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    void present() override;

    struct Impl;

  private:
    GlRenderer() = default;
    std::shared_ptr<NativeWindow> window_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
