/*
 * Keeps the lists of registered components and runs their frame work in two phases: animate()
 * advances them, and render() counts them, draws through the backend if there is one and presents.
 * A component that unregisters leaves a null in its list, which compact() erases at the start of
 * each phase, so loops over the lists must test for null. Overlay passes and a screenshot request
 * are stored until render() uses them.
 */
#include "platform/render/renderer.h"

#include <chrono>

#include "platform/core/debug_draw.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/screenshot.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"

namespace eng {

Renderer::Renderer(Engine& engine, glm::ivec2 headlessSize)
    : engine_(engine), headlessSize_(headlessSize) {}
Renderer::~Renderer() = default;

Renderer* Renderer::current() {
    return Engine::current() ? of(*Engine::current()) : nullptr;
}

// Ids start at 1 and rise, so the id of a removed pass is not handed out again.
int Renderer::addOverlayPass(OverlayPass pass) {
    overlays_.emplace_back(nextOverlay_, std::move(pass));
    return nextOverlay_++;
}

void Renderer::removeOverlayPass(int id) {
    std::erase_if(overlays_, [id](auto& p) { return p.first == id; });
}

glm::ivec2 Renderer::drawableSize() const {
    return backend_ ? backend_->drawableSize() : headlessSize_;
}

void Renderer::attachBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = std::move(backend);
}

Camera* Renderer::activeCamera() const {
    Camera* best = nullptr;
    // On equal depth the camera earlier in the list wins: with depths 0, 5, 5 the second one
    // draws.
    for (Camera* c : cameras_)
        if (c && c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

// Holds one request at a time: a new one replaces a pending one. An `atFrame` already past is met
// by the next drawn frame, as render() compares with >=.
bool Renderer::requestScreenshot(std::filesystem::path file, bool quitAfter, uint64_t atFrame) {
    if (!backend_) {
        log::error("a screenshot needs a window; this engine is headless");
        return false;
    }
    screenshot_ = std::move(file);
    quitAfterScreenshot_ = quitAfter;
    screenshotFrame_ = atFrame;
    return true;
}

void Renderer::compact() {
    // Erasing shifts the later entries, so it happens here before a loop starts and not in
    // remove(), which may run during one.
    if (!dirty_) return;
    dirty_ = false;
    auto drop = [](auto& v) { std::erase(v, nullptr); };
    drop(cameras_);
    drop(lights_);
    drop(meshes_);
    drop(sprites_);
    drop(particles_);
    drop(trails_);
    drop(animators_);
}

void Renderer::animate(Engine& engine) {
    compact();
    const float dt = engine.time().frameDeltaTime;
    const float realDt = engine.time().unscaledDeltaTime;
    // Indices, not iterators: an animator may switch objects on, which registers more.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i]; a && a->isActiveAndEnabled()) a->advance(dt, realDt);
    for (size_t i = 0; i < particles_.size(); ++i)
        if (ParticleSystem* p = particles_[i]; p && p->isActiveAndEnabled()) p->simulate(dt);
    // Trails take the absolute game time, not the step.
    const double now = engine.time().time;
    for (size_t i = 0; i < trails_.size(); ++i)
        if (TrailRenderer* t = trails_[i]; t && t->isActiveAndEnabled()) t->simulate(now);
}

void Renderer::render(Engine& engine) {
    const auto start = std::chrono::steady_clock::now();
    compact();
    stats_ = {};
    for (MeshRenderer* m : meshes_)
        if (m) ++stats_.meshRenderers;
    for (ParticleSystem* p : particles_)
        if (p) stats_.particles += p->particleCount();
    for (TrailRenderer* t : trails_)
        if (t) stats_.trailPoints += t->pointCount();

    if (backend_) {
        backend_->drawFrame(*this, activeCamera(), stats_, overlays_);
        // Read before present(), because a GL buffer swap may leave the back buffer undefined.
        if (!screenshot_.empty() && engine.time().frameCount >= screenshotFrame_) {
            int w = 0, h = 0;
            std::vector<uint8_t> rgba;
            if (!backend_->readPixels(w, h, rgba)) {
                log::error("screenshot: cannot read the frame");
                ++screenshotFailures_;
            } else if (auto r = writePicture(screenshot_, w, h, rgba); !r.ok()) {
                log::error("screenshot: {}", r.error());
                ++screenshotFailures_;
            } else {
                log::info("screenshot of frame {} written to {}", engine.time().frameCount,
                          screenshot_.string());
            }
            // Cleared after a failure too, so a failed picture is counted once and not tried again
            // each frame; the engine still quits if asked.
            screenshot_.clear();
            if (quitAfterScreenshot_) engine.quit();
        }
        backend_->present();
    }
    DebugDraw::clear();
    // Taken after present(), so the figure includes the swap and any picture written this frame.
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace eng
