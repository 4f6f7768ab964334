/*
 * Keeps one inactive prototype per named effect and plays an effect by cloning it. onCreate
 * settles which registry is in charge, onStart builds the prototypes, and the shorter Play
 * overloads lead to the full one, which places the clone, starts it and schedules its removal.
 * copies_ tracks the clones, while each entry remembers only its latest one, the one Stop acts on.
 */
#include "audiofx/particle_manager.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/render/particle_system.h"

namespace game {

REFLECT_FIELDS(ParticleManager, Particles)

// Scene controls may ask for any effect by name at the registry's origin.
[[maybe_unused]] static const bool kPlayBound = [] {
    // Play is overloaded, so the cast is needed to pick the version that takes just a name. The
    // lambda runs during static initialisation, and the bool exists only to trigger it.
    auto& info = eng::TypeRegistry::instance().entry(typeid(ParticleManager));
    info.methods.push_back(eng::makeMethod<ParticleManager>(
        "Play", static_cast<void (ParticleManager::*)(std::string)>(&ParticleManager::Play)));
    info.methods.push_back(eng::makeMethod<ParticleManager>("Stop", &ParticleManager::Stop));
    return true;
}();

eng::Ref<ParticleManager> ParticleManager::particleManager;

void ParticleManager::onCreate() {
    // Returns before the assignment below, so the registry already in charge stays reachable.
    if (particleManager) {
        engine().destroy(&gameObject());
        return;
    }
    particleManager = this;
}

void ParticleManager::onStart() {
    // A surplus registry awaiting destruction must not build prototypes or be kept across loads.
    if (particleManager.get() != this || gameObject().isBeingDestroyed()) return;
    engine().keepAcrossLoads(gameObject());
    for (Particle& p : Particles) {
        if (!p.ParticleTemplate) continue;
        eng::GameObject* proto = p.ParticleTemplate->instantiate(engine(), nullptr, nullptr,
                                                                 &transform());
        if (!proto) continue;
        // The prototype serves only as a source for clones, so it is switched off and does not
        // show in the scene.
        proto->setActive(false);
        p.particleSystem = proto->getComponentInChildren<eng::ParticleSystem>(true);
        if (p.particleSystem)
            p.particleSystem->loop = p.Loop;
        else
            eng::log::warn("{}: effect \"{}\" has no particle system", gameObject().path(), p.Name);
    }
}

// With duplicate names the first entry wins. The what argument changes only the last word of the
// warning.
Particle* ParticleManager::find(const std::string& name, const char* what) {
    for (Particle& p : Particles)
        if (p.Name == name) return &p;
    eng::log::warn("{}{}{}{}", "Particle Not Found! ", name,
                   "   Make sure you spelled the name right and have already added the ", what);
    return nullptr;
}

void ParticleManager::Play(std::string ParticleName, eng::Vec3 Position, eng::Transform* Parent) {
    Particle* p = find(ParticleName, "particle");
    // An entry whose template was missing or held no particle system has none here, and playing it
    // does nothing.
    if (!p || !p->particleSystem) return;
    eng::GameObject& proto = p->particleSystem->gameObject();
    // The system may sit below the template's root; the copy is of the whole template.
    eng::GameObject* root = &proto;
    // Climbs until the parent is the registry's own object. With the system on "Sparks" under
    // "Smoke" under the registry, root ends at "Smoke".
    while (root->transform().parent() && &root->transform().parent()->gameObject() != &gameObject())
        root = &root->transform().parent()->gameObject();
    eng::GameObject* copy = eng::cloneObject(engine(), *root, Parent);
    if (!copy) return;
    copy->transform().setPosition(Position);
    copy->transform().setRotation(eng::identityQuat());
    // The clone comes from an inactive prototype, so it is activated before its system is looked
    // up and played.
    copy->setActive(true);
    if (auto* ps = copy->getComponentInChildren<eng::ParticleSystem>()) ps->play();
    p->CurrentParticleObject = copy;
    // Drops references to clones that are gone; otherwise the list would grow with every play.
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [](const eng::Ref<eng::GameObject>& c) { return !c; }),
                  copies_.end());
    copies_.emplace_back(copy);
    // The clone is removed after one duration of the prototype's system, even when the effect
    // loops.
    startSequence(removeLater(copy, p->particleSystem->duration));
}

void ParticleManager::Play(std::string ParticleName, eng::Vec3 Position) {
    Play(std::move(ParticleName), Position, &transform());
}

void ParticleManager::Play(std::string ParticleName) {
    Play(std::move(ParticleName), eng::Vec3(0), &transform());
}

// Earlier clones of the same effect play on. The stopped clone's object stays until removeLater
// destroys it.
void ParticleManager::Stop(std::string ParticleName) {
    Particle* p = find(ParticleName, "Particle");
    if (!p || !p->CurrentParticleObject) return;
    if (auto* ps = p->CurrentParticleObject->getComponentInChildren<eng::ParticleSystem>())
        ps->stop();
}

// Holds a Ref, not a raw pointer, because the clone may vanish during the wait, for instance with
// its parent; hence the test afterwards.
eng::Sequence ParticleManager::removeLater(eng::Ref<eng::GameObject> copy, float seconds) {
    co_await eng::waitSeconds(seconds);
    if (copy) engine().destroy(copy.get());
}

// Leaves out clones already marked for destruction, although their references may still be set.
int ParticleManager::liveCopies() const {
    int n = 0;
    for (auto& c : copies_)
        if (c && !c->isBeingDestroyed()) ++n;
    return n;
}

}  // namespace game
