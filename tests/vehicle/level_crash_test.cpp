// The level scenes as shipped: a car driven into something hard shows its crash effect
// (each level scene carries the effect registry), and the fixed blocks of the levels are
// such hard things.
#include <gtest/gtest.h>

#include "audiofx/particle_manager.h"
#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/data/scene_loader.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"
#include "vehicle/car_system.h"

namespace {

using game::ParticleManager;

class LevelCrash : public test::EngineFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void load(const char* scene) {
        loadAssetScene(scene);
        stepFrames(30);
        player = find("Player");
        ASSERT_NE(player, nullptr);
        car = player->getComponent<game::CarSystem>();
        ASSERT_NE(car, nullptr);
        input = std::make_unique<eng::ScriptedInput>(engine());
    }
    // Full throttle until the first crash (at most 12 s); the speed of the step before it.
    float driveUntilCrash() {
        input->setAxisRaw("Vertical", 1);
        float kph = 0;
        for (int i = 0; i < 600 && car->Crashes == 0; ++i) {
            kph = car->kph;
            stepFrames(1, 0.02);
        }
        return kph;
    }
    // The copy the crash spawned for its speed band, checked to be burning near `where`.
    void expectCrashEffectNear(float kph, eng::Vec3 where) {
        ASSERT_GE(car->Crashes, 1) << "no crash";
        auto* fx = ParticleManager::particleManager.get();
        ASSERT_NE(fx, nullptr) << "the scene has no effect registry";
        const std::string band = kph > 20 ? "HardCrash" : "LightCrash";
        SCOPED_TRACE(band + " at " + std::to_string(kph) + " km/h");
        ASSERT_GT(kph, 5);
        eng::Ref<eng::GameObject> copy;
        for (auto& p : fx->Particles)
            if (p.Name == band) copy = p.CurrentParticleObject;
        ASSERT_TRUE(copy);
        EXPECT_LT(glm::distance(copy->transform().position(), where), 4.0f);
        stepFrames(3, 0.02);
        ASSERT_TRUE(copy);
        int particles = 0;
        for (auto* ps : copy->getComponentsInChildren<eng::ParticleSystem>())
            particles += ps->particleCount();
        EXPECT_GT(particles, 10);
        EXPECT_LT(car->Health, startHealth);
    }

    eng::GameObject* player = nullptr;
    game::CarSystem* car = nullptr;
    std::unique_ptr<eng::ScriptedInput> input;
    float startHealth = 0;
};

TEST_P(LevelCrash, ACarDrivenIntoABlockShowsTheCrashEffect) {
    ASSERT_NO_FATAL_FAILURE(load(GetParam()));
    startHealth = car->Health;
    // A concrete block across the road 15 m ahead of the start (untagged, so it damages).
    eng::Vec3 ahead = player->transform().forward();
    ahead.y = 0;
    ahead = glm::normalize(ahead);
    const eng::Vec3 at = player->transform().position() + ahead * 15.0f + eng::Vec3(0, 1, 0);
    const eng::Quat facing = eng::lookRotation(ahead);
    const auto block = test::json(R"({"name": "Test Block", "components": [
        {"type": "BoxCollider", "size": [8, 2, 1]}]})");
    ASSERT_TRUE(eng::SceneLoader::instantiate(engine(), block, "test", nullptr, &at, &facing).ok());
    const float kph = driveUntilCrash();
    expectCrashEffectNear(kph, at);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LevelCrash,
                         ::testing::Values("World1", "World2", "Training1", "Training2",
                                           "Training3", "Challenge"),
                         [](const auto& info) { return std::string(info.param); });

// "Crate Stacks" (level 24, index 23) asks the player to dodge its fixed blocks: one struck
// head-on is a crash with sparks.
TEST_F(LevelCrash, AFixedBlockOfALevelIsACrash) {
    game::SaveFiles::save(game::keys::save::LoadedLevel, 23);
    game::SaveFiles::save(game::keys::save::LoadedLevelMainMenu, true);
    ASSERT_NO_FATAL_FAILURE(load("World1"));
    startHealth = car->Health;
    eng::GameObject* block = nullptr;
    for (auto* c : engine().findAll<eng::Collider>())
        if (c->gameObject().name().rfind("Block", 0) == 0) {
            block = &c->gameObject();
            break;
        }
    ASSERT_NE(block, nullptr) << "the level has fixed blocks";
    // 12 m short of it along the road, heading at it.
    const eng::Vec3 ahead = block->transform().forward();
    const eng::Vec3 at = block->transform().position();
    player->transform().setPositionAndRotation(at - ahead * 12.0f + eng::Vec3(0, -0.3f, 0),
                                               block->transform().rotation());
    stepFrames(10, 0.02);
    ASSERT_EQ(car->Crashes, 0);
    const float kph = driveUntilCrash();
    expectCrashEffectNear(kph, at);
}

}  // namespace
