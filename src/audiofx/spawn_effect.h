#pragma once
// SpawnEffect: an object that materialises over and over. Each pass its renderer's own
// material "_cutoff" follows `fadeIn` over `spawnEffectTime` seconds of game time (the
// curve is read at the pass's progress, 0..1) while the first particle system on the object
// or below it plays once; then the object rests `pause` seconds at the curve's end value
// and the pass starts again (3 s a cycle with the defaults). With the dissolve shader a
// cut-off of 1 hides the surface and 0 shows it whole, so a curve from 1 down to 0 makes
// the object appear. Main thread only.
#include <string_view>

#include "platform/core/component.h"
#include "platform/data/curve.h"
#include "platform/data/reflect.h"

namespace eng {
class MeshRenderer;
class ParticleSystem;
}  // namespace eng

namespace game {

class SpawnEffect : public eng::Component {
  public:
    float spawnEffectTime = 2;  ///< seconds of one pass; also the particle system's duration
    float pause = 1;            ///< seconds of rest between passes
    eng::Curve fadeIn;          ///< pass progress 0..1 → the material's "_cutoff"

    void onStart() override;
    void onFrame() override;

    /// Game seconds into the current pass (the pass and its rest).
    float passTime() const { return timer; }

  private:
    eng::Ref<eng::ParticleSystem> ps;
    float timer = 0;
    eng::Ref<eng::MeshRenderer> _renderer;
    // Materials name their float properties, so the property's "identifier" is its name.
    static constexpr std::string_view shaderProperty = "_cutoff";
};

}  // namespace game
