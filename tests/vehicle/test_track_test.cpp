// The three cars on the TestTrack scene, driven with scripted keyboard input through the
// real physics: the long straight for acceleration, the gearbox and the speed limit, then
// braking, reversing and a handbrake turn.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "persistence/save_files.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/rig/camera_brain.h"
#include "platform/rig/virtual_camera.h"
#include "platform/ui/graphic.h"
#include "support/test_track_fixture.h"
#include "vehicle/car_choice.h"
#include "vehicle/car_system.h"
#include "vehicle/drive_figures.h"
#include "vehicle/steering_wheel.h"

namespace {

class TestTrackTest : public test::TestTrackFixture {
  protected:
    /// Puts the car at the start of the long straight, heading up it.
    void toStraight() {
        player->transform().setPositionAndRotation({-39, 0.3f, -590}, eng::identityQuat());
        stepSeconds(1.5, 0.02);  // settle on the suspension
    }
    float forwardSpeed() { return glm::dot(body->velocity(), player->transform().forward()); }
    /// Full throttle until the car reaches `kph`; false when it has not within 20 s of game
    /// time (a car that stops accelerating fails the test instead of hanging it).
    bool accelerateTo(float kph) {
        input->setAxisRaw("Vertical", 1);
        for (int frame = 0; frame < 50 * 20; ++frame) {
            if (car->kph >= kph) return true;
            stepFrames(1, 0.02);
        }
        return car->kph >= kph;
    }
};

TEST_F(TestTrackTest, TheCourseHasItsCarCameraAndObstacles) {
    loadAssetScene("TestTrack");
    stepFrames(10);
    eng::GameObject* p = find("Player");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tag(), "Player");
    EXPECT_NE(p->getComponent<game::CarSystem>(), nullptr);
    // The bollard is a fixed obstacle; the cones, crates and barrels are light props that
    // a car knocks aside.
    EXPECT_GE(engine().findAllWithTag("Obstacle").size(), 1u);
    const auto props = engine().findAllWithTag("VeryLightObjects");
    EXPECT_GE(props.size(), 15u);
    for (eng::GameObject* o : props) {
        auto* rb = o->getComponent<eng::Rigidbody>();
        ASSERT_NE(rb, nullptr) << o->name();
        EXPECT_FALSE(rb->isKinematic) << o->name();
    }
    auto* brain = find("Main Camera")->getComponent<eng::CameraBrain>();
    ASSERT_NE(brain->liveCamera(), nullptr);
    EXPECT_EQ(brain->liveCamera()->follow.get(), &p->transform());
    // The chase view sits behind and above the car.
    const eng::Vec3 local =
        p->transform().inverseTransformPoint(find("Main Camera")->transform().position());
    EXPECT_LT(local.z, -4);
    EXPECT_GT(local.y, 1.5f);
    // No touch controls on a keyboard platform.
    EXPECT_EQ(find("Canvas"), nullptr);
}

TEST_F(TestTrackTest, TouchPlatformShowsTheStoredLayout) {
    game::SaveFiles::saveInt("TouchLayout", 5);
    restart({"--touch"});
    loadAssetScene("TestTrack");
    stepFrames(2);
    EXPECT_NE(find("Canvas/Wheel Layout"), nullptr);
    EXPECT_EQ(find("Canvas/Tilt Layout"), nullptr);
    EXPECT_EQ(find("Canvas/Buttons Layout"), nullptr);
    EXPECT_NE(find("Canvas/Gas"), nullptr);
    auto* wheel = find("Player")->getComponent<game::SteeringWheel>();
    EXPECT_EQ(wheel->UI_Element.get(),
              find("Canvas/Wheel Layout/Wheel")->getComponent<eng::Graphic>());
}

TEST_F(TestTrackTest, CarChoiceNeedsACarTemplatePlayer) {
    auto cars = game::CarChoice::templates();
    ASSERT_TRUE(cars);
    EXPECT_EQ(cars.value().size(), 3u);
    auto bad = game::CarChoice::withCar(test::json(R"({"objects": [{"name": "Player"}]})"),
                                        cars.value()[1]);
    EXPECT_FALSE(bad);
    EXPECT_FALSE(game::CarChoice::withCar(test::json("[]"), cars.value()[1]));
}

class CarDrivingTest : public TestTrackTest, public ::testing::WithParamInterface<int> {};

TEST_P(CarDrivingTest, FullThrottlePicksFirstGearClimbsTheBandsAndSettlesAtTheLimit) {
    loadWithCar(GetParam());
    toStraight();
    EXPECT_EQ(car->CurrentGear, 0);
    input->setAxisRaw("Vertical", 1);
    stepFrames(3, 0.02);
    EXPECT_EQ(car->CurrentGear, 1);
    std::vector<int> gears{1};
    // Accelerate until the car has run 3 s at its limit in the top gear.
    const int top = int(car->Gears.size());
    float peak = 0, low = 1e9f;
    double settledFor = 0;
    for (int i = 0; i < 50 * 60 && settledFor < 3; ++i) {
        stepFrames(1, 0.02);
        if (car->CurrentGear != gears.back()) gears.push_back(car->CurrentGear);
        if (car->CurrentGear == top && car->kph >= car->MaxSpeed - 1) settledFor += 0.02;
        if (settledFor > 0) {
            peak = std::max(peak, car->kph);
            low = std::min(low, car->kph);
        }
    }
    ASSERT_LT(player->transform().position().z, 690) << "still on the track";
    // Up through every gear in turn, never down, on the straight.
    std::vector<int> expected;
    for (int g = 1; g <= top; ++g)
        expected.push_back(g);
    EXPECT_EQ(gears, expected);
    EXPECT_GE(settledFor, 3) << "reaches its limit";
    EXPECT_NEAR(peak, car->MaxSpeed, 2.5f);
    EXPECT_NEAR(low, car->MaxSpeed, 2.5f);
}

TEST_P(CarDrivingTest, BrakingStopsTheCarAndHoldingOnReverses) {
    loadWithCar(GetParam());
    toStraight();
    ASSERT_TRUE(accelerateTo(80)) << "the car reached only " << car->kph << " km/h";
    input->setAxisRaw("Vertical", -1);
    int frames = 0;
    while (forwardSpeed() > 0.3f && frames < 50 * 30) {
        stepFrames(1, 0.02);
        ++frames;
    }
    EXPECT_LT(frames, 50 * 30) << "the car did not stop";
    // Still straight after the stop.
    EXPECT_GT(player->transform().forward().z, 0.97f);
    stepSeconds(4, 0.02);
    EXPECT_EQ(car->CurrentGear, -1);
    EXPECT_LT(forwardSpeed(), -2.0f) << "reverse drives backwards";
}

TEST_P(CarDrivingTest, HandbrakeTurnSlidesTheTailOut) {
    loadWithCar(GetParam());
    toStraight();
    ASSERT_TRUE(accelerateTo(60)) << "the car reached only " << car->kph << " km/h";
    input->setAxisRaw("Vertical", 0).setAxisRaw("Horizontal", 1).buttonDown("Handbrake");
    float maxSlip = 0;
    for (int i = 0; i < 100; ++i) {
        stepFrames(1, 0.02);
        const eng::Vec3 v = body->velocity();
        if (glm::length(v) < 2) break;
        const float slip = glm::degrees(std::acos(
            std::clamp(glm::dot(glm::normalize(v), player->transform().forward()), -1.0f, 1.0f)));
        maxSlip = std::max(maxSlip, slip);
    }
    EXPECT_GT(maxSlip, 15) << "the tail steps out";
    EXPECT_GT(player->transform().up().y, 0.8f) << "and the car stays on its wheels";
    EXPECT_FLOAT_EQ(car->DriftFriction, car->MinimumFriction);
}

TEST_P(CarDrivingTest, HandbrakeSlideIsCaughtByCountersteering) {
    loadWithCar(GetParam());
    toStraight();
    ASSERT_TRUE(accelerateTo(60)) << "the car reached only " << car->kph << " km/h";
    auto slip = [&] {
        const eng::Vec3 v = body->velocity();
        return glm::degrees(std::acos(
            std::clamp(glm::dot(glm::normalize(v), player->transform().forward()), -1.0f, 1.0f)));
    };
    // Half lock and the handbrake kick the tail out (the heavy off-roader takes longest) ...
    input->setAxisRaw("Horizontal", 0.5f).buttonDown("Handbrake");
    float kicked = 0;
    for (int i = 0; i < 75 && kicked < 8; ++i) {
        stepFrames(1, 0.02);
        kicked = std::max(kicked, slip());
    }
    EXPECT_GE(kicked, 8) << "the tail steps out";
    // ... and opposite lock with a little throttle brings it back in line.
    input->buttonUp("Handbrake").setAxisRaw("Horizontal", -0.6f).setAxisRaw("Vertical", 0.4f);
    float caught = 180;
    for (int i = 0; i < 40; ++i) {
        stepFrames(1, 0.02);
        caught = std::min(caught, slip());
    }
    EXPECT_LT(caught, 3) << "the slide is caught (it reached " << kicked << " degrees)";
    EXPECT_GT(player->transform().up().y, 0.9f);
}

TEST_P(CarDrivingTest, CoastsOverTheBigRampAndLandsOnItsWheels) {
    loadWithCar(GetParam());
    test::DriveCar d{engine(), *player, *car, *body, *input};
    for (float kph : {60.0f, 90.0f, 110.0f}) {
        SCOPED_TRACE(fmt::format("{} km/h", kph));
        const test::RampRun r = test::rampRun(d, kph);
        EXPECT_NEAR(r.approachKph, kph, 3);
        EXPECT_LT(r.lostKph, 10) << "speed lost at take-off";
        EXPECT_LT(r.peakYawDeg, 10);
        EXPECT_TRUE(r.landedUpright);
        EXPECT_EQ(r.bodyScrapes, 0) << "the body touched the road";
    }
}

TEST_P(CarDrivingTest, SteeringTapAtSpeedSettlesStraight) {
    loadWithCar(GetParam());
    test::DriveCar d{engine(), *player, *car, *body, *input};
    EXPECT_LT(test::steeringTapSlip(d, 0.8f * car->MaxSpeed), 5);
    EXPECT_GT(player->transform().up().y, 0.95f);
}

TEST_P(CarDrivingTest, BrakesFromOneHundredWithinFiftyMetres) {
    loadWithCar(GetParam());
    test::DriveCar d{engine(), *player, *car, *body, *input};
    const float metres = test::brakingDistance(d);
    EXPECT_LT(metres, 50);  // 0.8 g stops from 100 km/h in 49 m
    EXPECT_GT(metres, 25);  // and no tyre grips at 1.6 g
    EXPECT_GT(player->transform().forward().z, 0.97f) << "stops straight";
}

TEST_P(CarDrivingTest, DroppedFromThreeMetresLandsOnItsWheels) {
    loadWithCar(GetParam());
    test::DriveCar d{engine(), *player, *car, *body, *input};
    EXPECT_EQ(test::dropScrapes(d, 3), 0) << "the body touched the road";
    EXPECT_TRUE(d.allWheelsGrounded());
    EXPECT_GT(player->transform().up().y, 0.99f);
}

TEST_P(CarDrivingTest, ACarKnocksAConeAsideAndKeepsGoing) {
    loadWithCar(GetParam());
    eng::GameObject* cone = find("Cone 1");
    ASSERT_NE(cone, nullptr);
    const eng::Vec3 conePos = cone->transform().position();
    test::DriveCar d{engine(), *player, *car, *body, *input};
    d.launch({conePos.x, 0.3f, conePos.z - 25}, 95);
    d.step(75);  // 1.5 s: through the cone at about 0.9 s
    EXPECT_GT(player->transform().position().z, conePos.z + 5) << "past the cone";
    EXPECT_GT(d.forwardSpeed() * 3.6f, 70);
    EXPECT_GT(glm::distance(cone->transform().position(), conePos), 2)
        << "the cone was knocked away";
    EXPECT_GT(player->transform().up().y, 0.9f);
}

std::string carName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Hatchback", "OffRoader", "SportsCar"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Cars, CarDrivingTest, ::testing::Values(0, 1, 2), carName);

}  // namespace
