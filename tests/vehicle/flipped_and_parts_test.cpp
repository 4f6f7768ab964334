// The roof sensor that fails a car left on its roof, and the body parts that break off,
// through the real physics with the test car.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/car_fixture.h"
#include "vehicle/detachable_part.h"
#include "vehicle/flipped_car_killer.h"
#include "vehicle/health.h"

namespace {

// ---- the roof sensor ------------------------------------------------------------------------

// The car floats (no gravity, no ground) with its roof sensor inside a long slab: the slab
// stands for the ground reaching the roof, and the car's speed can be set at will.
const char* kSensor = R"(,{"name": "Roof Sensor", "position": [0, 1.5, 0],
    "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1.2, 0.3, 1.6]},
                   {"type": "FlippedCarKiller"}]})";

class FlippedCarTest : public test::CarFixture {
  protected:
    void load(const char* slabTag = "Road") {
        test::CarSpec spec;
        spec.gravity = false;
        spec.ground = false;
        spec.carChildren = kSensor;
        spec.extraObjects = fmt::format(
            R"(,{{"name": "Slab", "tag": "{}", "position": [0, 2.25, 20],
                  "components": [{{"type": "BoxCollider", "size": [4, 0.2, 60]}}]}})",
            slabTag);
        loadCar(spec);
        killer = find("Player/Roof Sensor")->getComponent<game::FlippedCarKiller>();
    }
    /// Seconds until the car's hit points reach 0 (or `limit`), holding the speed.
    double secondsToFailure(float speed, double limit = 10) {
        double t = 0;
        while (t < limit && car().Health > 0) {
            body().setVelocity({0, 0, speed});
            stepFrames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }
    game::FlippedCarKiller* killer = nullptr;
};

TEST_F(FlippedCarTest, ACarAtRestFailsAboutFourSecondsAfterTheGroundTouchesTheRoof) {
    load();
    // The slab overlaps the sensor from the first physics step on.
    // Five waits of 0.8 s, each noticed in the frame after it ends.
    const double t = secondsToFailure(0);
    EXPECT_NEAR(t, 4.0, 0.15);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Collided"), 1);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Counted"), 5);
    stepFrames(1);
    EXPECT_TRUE(car().GameOver);
}

TEST_F(FlippedCarTest, CountingRunsAtThreeMetresPerSecondAndPausesAbove) {
    load();
    EXPECT_LE(secondsToFailure(3.0f), 4.15);

    restart();
    load();
    stepSeconds(1);
    EXPECT_EQ(killer->Count, 2);
    // Faster than 3 m/s: no step is counted, and the count is kept.
    EXPECT_GE(secondsToFailure(3.2f, 3), 3);
    EXPECT_EQ(killer->Count, 2);
    EXPECT_GT(car().Health, 0);
    // At rest again: the three steps still owed, 0.8 s apart, then the failure.
    EXPECT_NEAR(secondsToFailure(0), 2.45, 0.12);
}

TEST_F(FlippedCarTest, LeavingTheVolumeStartsTheCountAgain) {
    load();
    stepSeconds(2.5);
    EXPECT_EQ(killer->Count, 4);
    // Out of the slab and back in.
    body().transform().setPosition({0, 0.75f, -20});
    stepFrames(2);
    EXPECT_EQ(killer->Count, 0);
    EXPECT_FALSE(killer->CountAllowed);
    body().transform().setPosition({0, 0.75f, 0});
    // From 0 again; the wait that ran when the car left still ends first (0.77 s later).
    const double t = secondsToFailure(0);
    EXPECT_NEAR(t, 0.77 + 4.1, 0.1);
}

TEST_F(FlippedCarTest, ThePlayersOwnCarInsideChangesNothing) {
    load("Player");
    stepSeconds(5);
    EXPECT_FALSE(killer->CountAllowed);
    EXPECT_EQ(killer->Count, 0);
    EXPECT_EQ(car().Health, 100);
}

// ---- detachable parts -----------------------------------------------------------------------

std::string partNode(const std::string& name, float x, float detachSpeed) {
    return fmt::format(R"(,{{"name": "{}", "position": [{}, 0.35, 1.95],
        "components": [{{"type": "BoxCollider", "size": [0.3, 0.2, 0.1]}},
                       {{"type": "DetachablePart", "DetachSpeed": {}}}]}})",
                       name, x, detachSpeed);
}

class PartsTest : public test::CarFixture {
  protected:
    void load(const std::string& parts, bool gravity = false) {
        test::CarSpec spec;
        spec.gravity = gravity;
        spec.ground = gravity;
        spec.carChildren = parts;
        spec.extraObjects = R"(,{"name": "Wall", "position": [0, 1, 2.6],
            "components": [{"type": "BoxCollider", "size": [12, 4, 1]}]})";
        loadCar(spec);
        stepFrames(1);
        start = body().transform().position();
    }
    /// A run-up of 1.5 m at `speed` into the wall (the part sees the car's speed of the
    /// frame before the contact), then back off.
    void hitAt(float speed) {
        body().transform().setPositionAndRotation(start - eng::Vec3(0, 0, 1.5f),
                                                  eng::identityQuat());
        body().setAngularVelocity({0, 0, 0});
        body().wakeUp();
        body().setVelocity({0, 0, speed});
        for (int i = 0; i < 60 && body().transform().position().z < start.z + 0.1f; ++i)
            physicsFrame();
        physicsFrame();
        body().setVelocity({0, 0, 0});
        body().transform().setPosition(start - eng::Vec3(0, 0, 3));
        physicsFrame();
        physicsFrame();
    }
    game::DetachablePart* part(const std::string& name) {
        eng::GameObject* g = find("Player/" + name);
        return g ? g->getComponent<game::DetachablePart>() : nullptr;
    }
    eng::Vec3 start{0};
};

TEST_F(PartsTest, BreaksOffAfterTwoHundredFiftyMetresPerSecondAndAFastLastHit) {
    game::SaveFiles::save(game::keys::save::Difficulty, 0);  // 200 hit points: the car lasts
    load(partNode("Bumper", 0, 26));
    // Ten hits at 25 m/s use up the part's 100 points, but each is below its 26 m/s.
    for (int i = 0; i < 10; ++i)
        hitAt(25);
    ASSERT_NE(part("Bumper"), nullptr);
    EXPECT_LE(part("Bumper")->partHealth(), 0);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Part Detached"), 0);
    hitAt(26);
    EXPECT_EQ(part("Bumper"), nullptr);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Part Detached"), 1);
    eng::GameObject* copy = find("Bumper (detached)");
    ASSERT_NE(copy, nullptr);
    auto* rb = copy->getComponent<eng::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_FALSE(copy->getComponent<game::DetachablePart>()->enabled());
}

TEST_F(PartsTest, EveryPartFallsWhenTheCarFailsAndPassesThroughIt) {
    load(partNode("Bumper L", -0.5f, 10) + partNode("Bumper R", 0.5f, 10), true);
    stepSeconds(1);  // settle on the ground
    const eng::Vec3 carAt = body().transform().position();
    car().Health = 0;
    stepFrames(1);
    EXPECT_EQ(part("Bumper L"), nullptr);
    EXPECT_EQ(part("Bumper R"), nullptr);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Part Detached"), 2);
    eng::GameObject* copy = find("Bumper L (detached)");
    ASSERT_NE(copy, nullptr);
    // The copy starts just above the car's origin, inside the car, and falls through it to
    // the ground without pushing the car about.
    EXPECT_NEAR(copy->transform().position().y, carAt.y + 0.7f, 0.05f);
    stepSeconds(2);
    EXPECT_LT(copy->transform().position().y, carAt.y + 0.3f);
    EXPECT_LT(glm::length(body().transform().position() - carAt), 0.05f);
    EXPECT_LT(glm::length(body().velocity()), 0.2f);
}

TEST_F(PartsTest, CopiesAreRemovedAfterAWhileAndNeverPileUp) {
    std::string parts;
    for (int i = 0; i < 20; ++i)
        parts += partNode(fmt::format("Part {}", i), -0.8f + 0.08f * float(i), 10);
    load(parts);
    car().Health = 0;
    stepFrames(1);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Part Detached"), 20);
    EXPECT_EQ(game::DetachablePart::liveCopies(), game::DetachablePart::kMaxCopies);
    EXPECT_EQ(find("Part 0 (detached)"), nullptr);  // the oldest went first
    EXPECT_NE(find("Part 19 (detached)"), nullptr);
    stepSeconds(game::DetachablePart::kCopyLifetime + 0.1);
    EXPECT_EQ(game::DetachablePart::liveCopies(), 0);
}

}  // namespace
