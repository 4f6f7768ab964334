#pragma once
// ParticleManager: the named effect registry, the visual twin of AudioManager. A designer
// lists named effect templates; any component spawns a fresh copy by exact,
// case-sensitive name at a world position:
//
//   if (auto* fx = game::ParticleManager::particleManager.get())
//       fx->Play("HardCrash", contactPoint);
//
// Each copy plays at once and is removed one template duration (game time) later, looping
// or not; Stop ends the emission of the latest copy of an entry only. The first registry
// created is `particleManager` for the rest of the process and survives scene loads; a
// later one destroys its own object at creation. At start every template is built once,
// inactive, under the registry's object: that is the entry's `particleSystem`, and copies
// are cloned from it, so a looping flag set there reaches every copy. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/object_template.h"
#include "platform/data/reflect.h"

namespace eng {
class ParticleSystem;
}

namespace game {

/// One registry entry.
struct Particle {
    std::string Name;  ///< the lookup key, compared exactly
    std::shared_ptr<eng::ObjectTemplate> ParticleTemplate;
    bool Loop = false;  ///< looping flag given to the template's particle system at start
    eng::Ref<eng::ParticleSystem> particleSystem;  ///< the built template's system
    eng::Ref<eng::GameObject> CurrentParticleObject;  ///< the copy spawned last
};
REFLECT_RECORD(Particle, Name, ParticleTemplate, Loop)

class ParticleManager : public eng::Component {
  public:
    std::vector<Particle> Particles;

    /// The single instance; reads null when none is alive.
    static eng::Ref<ParticleManager> particleManager;

    /// A copy at world `Position` (no rotation) under `Parent` (a new root when null).
    void Play(std::string ParticleName, eng::Vec3 Position, eng::Transform* Parent);
    /// A copy at world `Position` under the registry's own object.
    void Play(std::string ParticleName, eng::Vec3 Position);
    /// A copy at the world origin under the registry's own object.
    void Play(std::string ParticleName);
    /// Ends the emission of the entry's latest copy; its particles fade out.
    void Stop(std::string ParticleName);

    void onCreate() override;
    void onStart() override;

    /// Live copies spawned by the registry (for tests and the developer overlay).
    int liveCopies() const;

  private:
    Particle* find(const std::string& name, const char* what);
    eng::Sequence removeLater(eng::Ref<eng::GameObject> copy, float seconds);
    std::vector<eng::Ref<eng::GameObject>> copies_;
};

}  // namespace game
