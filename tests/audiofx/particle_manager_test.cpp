/*
 * Checks the named-effect registry: Play spawns a copy of an entry's template, Stop ends the
 * emission of the latest copy, and each copy is removed after one template duration. The entry's
 * CurrentParticleObject is how the tests get hold of a copy, and liveCopies() tells how many
 * remain. Templates are built in the start step, so a frame is stepped after loading before
 * anything is played. A second fixture checks the shipped template and a template path that does
 * not resolve.
 */
#include "audiofx/particle_manager.h"

#include <gtest/gtest.h>

#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using game::ParticleManager;

// A registry away from the origin with templates written in place: a one-off puff, the same
// as a looping effect, and a template whose system sits on a child.
const char* kRegistryScene = R"({"objects": [
  {"name": "Effects", "position": [5, 5, 5], "components": [{"type": "ParticleManager", "Particles": [
    {"Name": "Puff", "ParticleTemplate": {"name": "Puff", "components": [
        {"type": "ParticleSystem", "duration": 0.5, "loop": false, "rateOverTime": 50}]}},
    {"Name": "Smoke", "Loop": true, "ParticleTemplate": {"name": "Smoke", "components": [
        {"type": "ParticleSystem", "duration": 0.5, "loop": false, "rateOverTime": 50}]}},
    {"Name": "Nested", "ParticleTemplate": {"name": "Nested", "children": [{"name": "Inner",
        "components": [{"type": "ParticleSystem", "duration": 0.3, "loop": false}]}]}}
  ]}]},
  {"name": "Holder", "position": [0, 0, 9]}
]})";

// Entries are addressed by their order in kRegistryScene: 0 is "Puff", 1 is "Smoke", 2 is
// "Nested".
class ParticleManagerTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(kRegistryScene, "Garage").errors, 0);
        stepFrames(1);  // start: the templates are built
    }
    ParticleManager& fx() { return *ParticleManager::particleManager; }
    game::Particle& entry(int i) { return fx().Particles[size_t(i)]; }
    // Searches the children too, because the system of "Nested" sits on its child "Inner".
    eng::ParticleSystem& systemOf(eng::GameObject& copy) {
        return *copy.getComponentInChildren<eng::ParticleSystem>();
    }
};

TEST_F(ParticleManagerTest, EachPlaySpawnsAFreshCopyAndStopEndsOnlyTheLatest) {
    fx().Play("Puff", {1, 2, 3});
    // An eng::Ref turns false once its object is destroyed, so the removal can be tested later
    // without touching a dead object.
    eng::Ref<eng::GameObject> first = entry(0).CurrentParticleObject;
    stepFrames(1);
    fx().Play("Puff", {1, 2, 3});
    eng::Ref<eng::GameObject> second = entry(0).CurrentParticleObject;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(fx().liveCopies(), 2);
    // The position is in world space: the copy is at (1, 2, 3) although its parent, the registry,
    // stands at (5, 5, 5).
    EXPECT_EQ(second->transform().position(), eng::Vec3(1, 2, 3));
    EXPECT_EQ(second->transform().parent(), &find("Effects")->transform());
    // CurrentParticleObject was overwritten by the second Play, so Stop reaches that copy and the
    // first goes on emitting.
    fx().Stop("Puff");
    EXPECT_TRUE(systemOf(*first).isEmitting());
    EXPECT_FALSE(systemOf(*second).isEmitting());
    // Both go one template duration after they were spawned.
    stepSeconds(0.55);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(fx().liveCopies(), 0);
}

TEST_F(ParticleManagerTest, ALoopingEffectLoopsButIsRemovedAfterOneDuration) {
    // The template itself says "loop": false; the entry's "Loop": true overrides it.
    EXPECT_TRUE(entry(1).particleSystem->loop);  // the flag is set on the template
    fx().Play("Smoke", {0, 1, 0});
    eng::Ref<eng::GameObject> copy = entry(1).CurrentParticleObject;
    ASSERT_TRUE(copy);
    EXPECT_TRUE(systemOf(*copy).loop);
    // The duration is 0.5 s: the copy is still there at 0.45 s and gone at 0.55 s, even though its
    // system loops.
    stepSeconds(0.45);
    EXPECT_TRUE(copy);
    stepSeconds(0.1);
    EXPECT_FALSE(copy);
}

TEST_F(ParticleManagerTest, WherePlaySpawnsAndUnderWhat) {
    fx().Play("Nested");
    eng::GameObject* atOrigin = entry(2).CurrentParticleObject.get();
    ASSERT_NE(atOrigin, nullptr);
    EXPECT_EQ(atOrigin->transform().position(), eng::Vec3(0));  // not the registry's place
    EXPECT_TRUE(atOrigin->getComponentInChildren<eng::ParticleSystem>()->isEmitting());
    eng::Transform& holder = find("Holder")->transform();
    fx().Play("Nested", {2, 0, 0}, &holder);
    eng::GameObject* held = entry(2).CurrentParticleObject.get();
    EXPECT_EQ(held->transform().parent(), &holder);
    // Holder stands at z = 9, so a position taken as local to it would have come out as (2, 0, 9).
    EXPECT_EQ(held->transform().position(), eng::Vec3(2, 0, 0));
    // A copy whose parent goes goes with it, before its time.
    engine().destroy(find("Holder"));
    // One frame is far less than the 0.3 s duration, so the copy can only have gone with its
    // parent.
    stepFrames(1);
    EXPECT_FALSE(entry(2).CurrentParticleObject);
}

TEST_F(ParticleManagerTest, UnknownNamesWarnAndDoNothing) {
    fx().Play("puff", {0, 0, 0});  // names are case-sensitive
    fx().Stop("Sparks");
    fx().Stop("Smoke");  // never played: nothing to stop
    EXPECT_EQ(fx().liveCopies(), 0);
    EXPECT_TRUE(logs().contains("Particle Not Found! puff   Make sure you spelled the name right "
                                "and have already added the particle"));
    // Stop's warning ends in "Particle" with a capital, Play's in "particle", so the two texts are
    // matched separately.
    EXPECT_TRUE(logs().contains("Particle Not Found! Sparks   Make sure you spelled the name "
                                "right and have already added the Particle"));
    // Three calls, two warnings: "Smoke" is a known name, so stopping it unplayed stays quiet.
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "Particle Not Found!"), 2);
}

TEST_F(ParticleManagerTest, TheFirstRegistryStaysAcrossScenesAndALaterOneRemovesItself) {
    ParticleManager* first = &fx();
    ASSERT_EQ(loadSceneText(kRegistryScene, "Garage again").errors, 0);
    stepFrames(2);
    EXPECT_EQ(&fx(), first);
    EXPECT_EQ(engine().findAll<ParticleManager>().size(), 1u);
    // The surviving registry must still work after the scene change, not merely exist.
    fx().Play("Puff", {0, 0, 0});
    EXPECT_EQ(fx().liveCopies(), 1);
}

// Loads no scene in SetUp: a registry already present would stay and make the shipped one remove
// itself.
class ShippedEffects : public test::EngineFixture {};

TEST_F(ShippedEffects, TheRegistryHasEveryNameTheGameRequests) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"template": "Effects/ParticleManager"}]})").errors, 0);
    stepFrames(1);
    for (const char* name : {"LightCrash", "HardCrash", "Scrape"}) {
        SCOPED_TRACE(name);
        bool found = false;
        for (auto& p : ParticleManager::particleManager->Particles)
            if (p.Name == name) {
                found = true;
                ASSERT_TRUE(p.particleSystem);
                EXPECT_FALSE(p.particleSystem->loop);
            }
        EXPECT_TRUE(found);
        ParticleManager::particleManager->Play(name, {0, 1, 0});
    }
    // Five frames give the three effects time to emit before the particles are counted.
    stepFrames(5);
    int particles = 0;
    for (auto* ps : engine().findAll<eng::ParticleSystem>())
        particles += ps->particleCount();
    EXPECT_GT(particles, 30);
    EXPECT_EQ(logs().count(eng::log::Level::Warning), 0);
}

TEST_F(ShippedEffects, AMissingTemplatePathIsALoadError) {
    auto report = loadSceneText(R"({"objects": [{"name": "Fx", "components": [
        {"type": "ParticleManager", "Particles": [{"Name": "X", "ParticleTemplate": "Effects/Nope"}]}]}]})");
    // The bad path is reported while loading, before any frame is stepped or effect played.
    EXPECT_EQ(report.errors, 1);
    EXPECT_TRUE(logs().contains("Effects/Nope"));
}

}  // namespace
