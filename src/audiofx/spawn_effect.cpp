/*
 * Runs a repeating timer that restarts a particle system and drives a material property through a
 * curve. onStart looks up both components and starts the first burst; onFrame works with whichever
 * was found, so a missing one does not stop the other.
 */
#include "audiofx/spawn_effect.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace game {

REFLECT_FIELDS(SpawnEffect, spawnEffectTime, pause, fadeIn)

void SpawnEffect::onStart() {
    _renderer = gameObject().getComponent<eng::MeshRenderer>();
    ps = gameObject().getComponentInChildren<eng::ParticleSystem>();
    if (!_renderer)
        eng::log::warn("{}: SpawnEffect has no MeshRenderer on its object to dissolve",
                       gameObject().path());
    if (!ps) {
        eng::log::warn("{}: SpawnEffect finds no particle system on its object or below",
                       gameObject().path());
        return;
    }
    // Set before play() so that the first burst already has the length of the pass.
    ps->duration = spawnEffectTime;
    ps->play();
}

void SpawnEffect::onFrame() {
    // With 2 s and 1 s the restart comes once the timer has reached 3; any overshoot is dropped.
    if (timer >= spawnEffectTime + pause) {
        if (ps) ps->play();
        timer = 0;
    } else {
        timer += engine().time().frameDeltaTime;
    }
    if (!_renderer) return;
    // A pass of no length (or a nonsense one) is over as soon as it starts: the curve's end.
    const float progress = spawnEffectTime > 0 && std::isfinite(spawnEffectTime)
                               ? eng::clamp01(timer / spawnEffectTime)
                               : 1.0f;
    _renderer->instanceMaterial().setFloat(shaderProperty, fadeIn.evaluate(progress));
}

}  // namespace game
