#pragma once
// Game and real time of the running engine. All values are seconds. The clock is the
// caller of Engine::step: the window loop measures real time, tests and the headless
// runner pass exact frame lengths, so runs repeat exactly.
#include <cstdint>

namespace eng {

struct Time {
    /// Game time since start (scaled), advanced once per frame.
    double time = 0;
    /// Real time since start, advanced once per frame; runs on while the game is paused.
    double unscaledTime = 0;
    /// Game time of the physics steps taken so far.
    double fixedTime = 0;
    /// Real length of this frame.
    float unscaledDeltaTime = 0;
    /// The same, exactly as the clock gave it (recordings replay it bit for bit).
    double realFrameSeconds = 0;
    /// Scaled length of this frame (the cap applied first).
    float frameDeltaTime = 0;
    /// 1 normal, 0 stops game time (no physics steps, no game-time waits).
    float timeScale = 1;
    /// Game time one physics step covers; 0.02 by default, shorter in slow motion.
    float fixedDeltaTime = 0.02f;
    /// The longest real frame that counts as game time (longer frames are cut).
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Frames completed so far; the current frame's number during a step.
    uint64_t frameCount = 0;
    /// Physics steps taken so far.
    uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;

    /// The frame's game time, or the physics step length inside a physics step.
    float deltaTime() const { return inPhysicsStep ? fixedDeltaTime : frameDeltaTime; }
};

}  // namespace eng
