// The real cars on the TestTrack scene: driving into the concrete barrier costs health and
// shows the damage label and sparks; a car dropped on its roof fails the run and sheds its
// parts.
#include <gtest/gtest.h>

#include "audiofx/particle_manager.h"
#include "platform/physics/rigidbody.h"
#include "support/test_track_fixture.h"
#include "vehicle/car_system.h"
#include "vehicle/detachable_part.h"
#include "vehicle/health.h"

namespace {

class TestTrackDamage : public test::TestTrackFixture, public ::testing::WithParamInterface<int> {};

TEST_F(TestTrackDamage, DrivingIntoTheBarrierCostsHealthAndShowsTheLabel) {
    loadWithCar(0);
    stepFrames(1);
    // 40 m short of the barrier, on the grass, heading at it.
    player->transform().setPositionAndRotation({-2, 0.3f, 15}, eng::identityQuat());
    stepSeconds(1, 0.02);
    input->setAxisRaw("Vertical", 1);
    float kphAtHit = 0;
    for (int i = 0; i < 600 && car->Crashes == 0; ++i) {
        kphAtHit = car->kph;
        stepFrames(1, 0.02);
    }
    ASSERT_EQ(car->Crashes, 1);
    EXPECT_GT(kphAtHit, 40);
    EXPECT_NEAR(car->Health, 100 - kphAtHit / 3.6f / 3, 1.0f);
    ASSERT_TRUE(car->DamagePopUp);
    EXPECT_TRUE(car->DamagePopUp->activeSelf());
    auto* fx = game::ParticleManager::particleManager.get();
    ASSERT_NE(fx, nullptr);
    bool sparks = false;
    for (auto& p : fx->Particles)
        if (p.Name == "HardCrash") sparks = bool(p.CurrentParticleObject);
    EXPECT_TRUE(sparks);
    stepSeconds(1.1);
    EXPECT_FALSE(car->DamagePopUp->activeSelf());
}

TEST_P(TestTrackDamage, ACarOnItsRoofFailsTheRunAndShedsItsParts) {
    loadWithCar(GetParam());
    stepFrames(1);
    const int parts = int(engine().findAll<game::DetachablePart>().size());
    EXPECT_GE(parts, 2);
    // Upside down just above the road.
    player->transform().setPositionAndRotation({0, 2.5f, -40}, eng::eulerToQuat({0, 0, 180}));
    double t = 0;
    while (t < 10 && !car->GameOver) {
        stepFrames(1, 0.02);
        t += 0.02;
    }
    EXPECT_TRUE(car->GameOver);
    EXPECT_GT(t, 4);
    EXPECT_LT(t, 6.5);
    stepFrames(2, 0.02);
    for (auto* part : engine().findAll<game::DetachablePart>())  // only the fallen copies
        EXPECT_FALSE(part->enabled()) << part->gameObject().path();
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Part Detached"), parts);
}

INSTANTIATE_TEST_SUITE_P(EachCar, TestTrackDamage, ::testing::Values(0, 1, 2));

}  // namespace
