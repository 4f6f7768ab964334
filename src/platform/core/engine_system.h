#pragma once
// A facility's hooks into the frame loop (physics world, input, audio, rendering, UI,
// scene manager). Systems are owned by the Engine and called in ascending order().
namespace eng {

class Engine;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// Lower runs first within each phase.
    virtual int order() const { return 0; }
    /// Phase 1: gather input events; the UI event system delivers pointer events.
    virtual void beginFrame(Engine&) {}
    /// Phase 2, once per physics step after every onPhysicsStep: the world steps by `dt`
    /// and delivers contact and trigger callbacks.
    virtual void physicsStep(Engine&, float dt) {}
    /// Phase 2, once a frame after the physics steps (also when none ran): the physics
    /// world blends the drawn poses by the frame's remainder.
    virtual void afterPhysics(Engine&) {}
    /// Phase 6: tweens, animators, particles and trails advance.
    virtual void animate(Engine&) {}
    /// Phase 6, last: UI layout and drawing (a headless system may only lay out).
    virtual void render(Engine&) {}
    /// Phase 7, after deferred destruction: replace the scene when a load is done.
    virtual void endFrame(Engine&) {}
    /// The engine is about to destroy every object of the current scene.
    virtual void sceneUnloading(Engine&) {}
};

}  // namespace eng
