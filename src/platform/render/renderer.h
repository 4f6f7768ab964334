#pragma once
// The render facility's frame work. In the animate phase it advances animators, then
// particle systems, then trails (so trails follow the poses animators set). In the render
// phase it draws the scene through the active camera (Camera::main), then the developer
// lines (DebugDraw, when enabled), then the overlay passes, and presents the frame; the
// debug-line queue is cleared every frame, headless too. A headless renderer does the same
// book-keeping without GL or a window, so components behave identically.
//
// Overlay passes (the UI) are called in the order added, after the scene, with the GL
// state: default framebuffer bound, viewport (0, 0, widthPx, heightPx) = the full window,
// blending on (src alpha, one minus src alpha), depth test and depth writes off, face
// culling off, scissor off, no program / vertex array / texture bound (unit 0 active). A
// pass may change any of it; the renderer sets its own state again next frame. Headless
// engines never call the passes. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace eng {

class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;
class TrailRenderer;
class Animator;
class RenderBackend;

struct RenderStats {
    int drawCalls = 0;      ///< GL draw calls of the last frame (shadow pass included)
    int triangles = 0;      ///< triangles submitted in the last frame
    int staticBatches = 0;  ///< merged batches of static renderers
    int meshRenderers = 0;  ///< enabled mesh renderers
    int particles = 0;      ///< live particles of every system
    int trailPoints = 0;
    double cpuMilliseconds = 0;  ///< CPU time of the last render phase
};

class Renderer final : public EngineSystem {
  public:
    using OverlayPass = std::function<void(int widthPx, int heightPx)>;

    Renderer(Engine& engine, glm::ivec2 headlessSize);
    ~Renderer() override;
    static Renderer* of(const Engine& engine) { return engine.system<Renderer>(); }
    /// The renderer of Engine::current(), or null.
    static Renderer* current();

    /// Adds a pass drawn over the scene every windowed frame; returns its id.
    int addOverlayPass(OverlayPass pass);
    void removeOverlayPass(int id);

    /// The drawable size in pixels (the window's, or the headless size).
    glm::ivec2 drawableSize() const;
    bool windowed() const { return backend_ != nullptr; }
    /// The camera that draws: the enabled one of highest depth on an active object.
    Camera* activeCamera() const;
    const RenderStats& stats() const { return stats_; }
    /// Writes drawn frame number `atFrame` (0: the next one) to a PNG file, and asks the
    /// engine to quit after it when `quitAfter`; false (with a log line) when headless.
    bool requestScreenshot(std::filesystem::path file, bool quitAfter = false,
                           uint64_t atFrame = 0);
    /// Screenshots asked for and not yet written; those that could not be written.
    bool screenshotPending() const { return !screenshot_.empty(); }
    int screenshotFailures() const { return screenshotFailures_; }

    /// Used by the window facility: draws through GL from now on.
    void attachBackend(std::unique_ptr<RenderBackend> backend);

    // Registration of the components (their onEnable / onDisable).
    template <class T>
    void add(T* c) {
        list<T>().push_back(c);
    }
    template <class T>
    void remove(T* c) {
        auto& l = list<T>();
        for (auto& p : l)
            if (p == c) p = nullptr;
        dirty_ = true;
    }
    template <class T>
    std::vector<T*>& list();

    int order() const override { return 900; }
    void animate(Engine& engine) override;
    void render(Engine& engine) override;

    /// A change to static scenery: the batches are rebuilt before the next frame.
    void invalidateStatic() { ++staticVersion_; }
    uint64_t staticVersion() const { return staticVersion_; }

  private:
    void compact();
    Engine& engine_;
    glm::ivec2 headlessSize_;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<std::pair<int, OverlayPass>> overlays_;
    int nextOverlay_ = 1;
    RenderStats stats_;
    bool dirty_ = false;
    uint64_t staticVersion_ = 1;
    std::filesystem::path screenshot_;
    bool quitAfterScreenshot_ = false;
    uint64_t screenshotFrame_ = 0;
    int screenshotFailures_ = 0;

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<ParticleSystem*> particles_;
    std::vector<TrailRenderer*> trails_;
    std::vector<Animator*> animators_;
    friend class GlRenderer;
};

template <>
inline std::vector<Camera*>& Renderer::list<Camera>() {
    return cameras_;
}
template <>
inline std::vector<Light*>& Renderer::list<Light>() {
    return lights_;
}
template <>
inline std::vector<MeshRenderer*>& Renderer::list<MeshRenderer>() {
    return meshes_;
}
template <>
inline std::vector<SpriteRenderer*>& Renderer::list<SpriteRenderer>() {
    return sprites_;
}
template <>
inline std::vector<ParticleSystem*>& Renderer::list<ParticleSystem>() {
    return particles_;
}
template <>
inline std::vector<TrailRenderer*>& Renderer::list<TrailRenderer>() {
    return trails_;
}
template <>
inline std::vector<Animator*>& Renderer::list<Animator>() {
    return animators_;
}

/// What a drawing backend gets each frame. Private to the render facility.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual glm::ivec2 drawableSize() const = 0;
    /// Draws the frame and the overlays; fills the GL figures of `stats`.
    virtual void drawFrame(Renderer& renderer, Camera* camera, RenderStats& stats,
                           const std::vector<std::pair<int, Renderer::OverlayPass>>& overlays) = 0;
    /// Reads the last drawn frame as RGBA rows from the top; false on failure.
    virtual bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    virtual void present() = 0;
};

}  // namespace eng
