// The wheel model's quality bars, on the 1,200 kg test car of test_car.h.
#include <cmath>

#include "platform/core/debug_draw.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "support/engine_fixture.h"
#include "test_car.h"

namespace {

using eng::Vec3;
using test::Car;
using test::CarSetup;

constexpr double kStep = 0.02;  // one physics step per frame unless a test says otherwise

float angleBetween(const eng::Quat& a, const eng::Quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}

class WheelColliderTest : public test::EngineFixture {
  protected:
    Car load(const CarSetup& s = {}, const std::string& ground = "") {
        EXPECT_TRUE(loadSceneText(test::carScene(s, ground)).ok());
        Car car(engine());
        EXPECT_TRUE(car.ok());
        return car;
    }
    /// The ground tilts 10 degrees about x; the car stands on it facing downhill.
    Car loadOnSlope() {
        const std::string slope = R"({"name": "Slope", "rotation": [10, 0, 0], "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "size": [100, 1, 400]}]})";
        CarSetup s;
        s.pitch = 10;
        s.y = 0.1f;
        return load(s, slope);
    }
    void run(double seconds) { stepSeconds(seconds, kStep); }
};

TEST_F(WheelColliderTest, RestsStillOnFlatGround) {
    Car car = load();
    run(3);
    for (auto* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
    const Vec3 p0 = car.position();
    const eng::Quat q0 = car.rotation();
    // Carries its weight at about the target position of the suspension.
    for (auto* w : car.wheels) {
        EXPECT_NEAR(w->compression(), 0.1f, 0.02f);
        EXPECT_NEAR(w->sprungMass, 300.0f, 30.0f);
    }
    run(60);
    EXPECT_LT(glm::length(car.position() - p0), 0.01f);
    EXPECT_LT(angleBetween(car.rotation(), q0), 0.1f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.01f);
}

TEST_F(WheelColliderTest, SprungMassesBalanceAtTheCentreOfMass) {
    Car car = load();
    car.body->centerOfMass = Vec3(0, 0.5f, 0.45f);  // a third of the way to the front axle
    run(0.5);
    float total = 0, moment = 0;
    for (auto* w : car.wheels) {
        total += w->sprungMass;
        moment += w->sprungMass * (w->transform().localPosition().z - 0.45f);
    }
    EXPECT_NEAR(total, 1200.0f, 0.5f);
    EXPECT_NEAR(moment, 0.0f, 1.0f);
    EXPECT_GT(car.wheels[0]->sprungMass, car.wheels[2]->sprungMass);
}

TEST_F(WheelColliderTest, SprungMassesWithTheCentreOfMassOutsideTheWheels) {
    // Wheels at x = ±0.8, z = ±1.35. A centre of mass beyond one axle or one side cannot
    // be balanced by wheels that only push: the far wheels carry nothing and the near ones
    // share the whole 1,200 kg evenly.
    const struct {
        const char* where;
        Vec3 centre;
        float fl, fr, rl, rr;
    } cases[] = {
        {"ahead of the front axle", {0, 0.5f, 2.0f}, 600, 600, 0, 0},
        {"behind the rear axle", {0, 0.5f, -1.6f}, 0, 0, 600, 600},
        {"right of the right wheels", {1.1f, 0.5f, 0}, 0, 600, 0, 600},
        {"on the front axle", {0, 0.5f, 1.35f}, 600, 600, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        restart();
        Car car = load();
        car.body->centerOfMass = c.centre;
        run(kStep);
        const float want[4] = {c.fl, c.fr, c.rl, c.rr};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(car.wheels[i]->sprungMass, want[i], 0.5f) << "wheel " << i;
    }
}

TEST_F(WheelColliderTest, RestsAtItsTargetPositionUnderAnyGravity) {
    // The spring carries the sprung mass's weight at the target position (half of 0.2 m),
    // whatever the world's gravity is set to while the game runs.
    for (float g : {9.81f, 4.0f, 20.0f}) {
        SCOPED_TRACE(g);
        restart();
        eng::Physics::setGravity(Vec3(0, -g, 0));
        Car car = load();
        run(0.5);
        eng::Physics::setGravity(Vec3(0, -g, 0));  // also when it changes under a running car
        run(4);
        for (auto* w : car.wheels)
            EXPECT_NEAR(w->compression(), 0.1f, 0.01f);
        EXPECT_LT(glm::length(car.body->velocity()), 0.02f);
    }
}

TEST_F(WheelColliderTest, LockedWheelsSlideWithTheCurvesValueAtTheirSlip) {
    // A locked wheel slips by −1: past the extremum the tyre slides and pushes back with
    // the curve's value there × load × stiffness, so the car slows at that many g. Under
    // slips of 0.4 the tyre could grip up to the extremum value (1 g), which it must not.
    const struct {
        const char* what;
        float asymptoteSlip, asymptoteValue, stiffness;
        float decelerationG;
    } cases[] = {
        {"on the asymptote", 0.8f, 0.5f, 1.0f, 0.5f},
        {"a higher asymptote", 0.8f, 0.7f, 1.0f, 0.7f},
        {"half stiffness", 0.8f, 0.5f, 0.5f, 0.25f},
        // Slip 1 halfway down a fall from 1 at 0.4 to 0.5 at 1.6 (a cubic with flat ends
        // passes its midpoint at the mean), and a quarter of the way down one to 2.8, where
        // it has fallen 3t² − 2t³ = 0.15625 of the way (a straight line: 0.25).
        {"halfway down the fall", 1.6f, 0.5f, 1.0f, 0.75f},
        {"a quarter down the fall", 2.8f, 0.5f, 1.0f, 1 - 0.5f * 0.15625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        Car car = load();
        for (auto* w : car.wheels) {
            w->forwardFriction = {0.4f, 1.0f, c.asymptoteSlip, c.asymptoteValue, c.stiffness};
            w->brakeTorque = 1e6f;
        }
        run(1);
        car.body->setVelocity(Vec3(0, 0, 20));
        run(0.2);  // the pitch of the first moment settles
        const float v0 = car.forwardSpeed();
        run(1);
        const float slowed = v0 - car.forwardSpeed();
        EXPECT_NEAR(slowed, c.decelerationG * 9.81f, 0.01f * c.decelerationG * 9.81f);
        eng::WheelHit hit;
        ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
        EXPECT_NEAR(hit.forwardSlip, -1.0f, 1e-3f);
    }
}

TEST_F(WheelColliderTest, HoldsOnASlopeWithBrakes) {
    Car car = loadOnSlope();
    car.setBrake(2000);
    run(3);
    const Vec3 p0 = car.position();
    run(20);
    EXPECT_LT(glm::length(car.position() - p0), 0.01f);
    for (auto* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
}

TEST_F(WheelColliderTest, RollsDownASlopeWithoutBrakes) {
    Car car = loadOnSlope();
    run(3);
    EXPECT_GT(car.forwardSpeed(), 2.0f);  // +10 degrees about x: the surface falls towards +z
    EXPECT_GT(car.wheels[2]->rpm(), 10.0f);
}

TEST_F(WheelColliderTest, DrivesStraightUnderEqualTorque) {
    Car car = load();
    run(1);
    car.setMotor(400);
    run(6);
    const Vec3 p = car.position();
    EXPECT_GT(p.z, 20.0f);
    EXPECT_LT(std::abs(p.x), 0.05f);
    EXPECT_LT(angleBetween(car.rotation(), eng::identityQuat()), 0.5f);
    // Rolling, not spinning: the wheel's surface speed matches the car's.
    const float surface = car.wheels[2]->rpm() * 2 * 3.14159265f / 60 * car.wheels[2]->radius;
    EXPECT_NEAR(surface, car.forwardSpeed(), 0.1f * car.forwardSpeed());
    eng::WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
    EXPECT_LT(std::abs(hit.forwardSlip), 0.05f);  // gripping
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_GT(hit.force, 2000.0f);
}

TEST_F(WheelColliderTest, StopsUnderBrakeAndStaysStopped) {
    Car car = load();
    run(1);
    car.body->setVelocity(Vec3(0, 0, 20));
    run(1);
    car.setBrake(3000);
    run(6);
    EXPECT_LT(glm::length(car.body->velocity()), 0.02f);
    for (auto* w : car.wheels)
        EXPECT_NEAR(w->rpm(), 0.0f, 0.5f);
    const float stoppedAt = car.position().z;
    run(5);
    EXPECT_NEAR(car.position().z, stoppedAt, 0.01f);
}

TEST_F(WheelColliderTest, LockedWheelsReportNegativeForwardSlip) {
    Car car = load();
    run(1);
    car.body->setVelocity(Vec3(0, 0, 20));
    run(0.5);
    car.setBrake(1e6f);  // locks: the tyres slide
    run(0.2);
    eng::WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
    EXPECT_LT(hit.forwardSlip, -0.5f);
    EXPECT_NEAR(car.wheels[2]->rpm(), 0.0f, 1e-3f);
}

TEST_F(WheelColliderTest, SlidesWhenSidewaysStiffnessDropsAndGripsWhenRaised) {
    Car car = load();
    run(1);
    auto setSideStiffness = [&](float s) {
        for (auto* w : car.wheels)
            w->sidewaysFriction.stiffness = s;
    };
    setSideStiffness(0.05f);
    car.body->setVelocity(Vec3(6, 0, 15));  // skidding sideways to the right
    run(0.5);
    eng::WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
    EXPECT_GT(hit.sidewaysSlip, 0.13f);  // to the right: positive
    EXPECT_GT(car.body->velocity().x, 4.0f);
    setSideStiffness(1.0f);
    run(2);
    ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
    EXPECT_LT(std::abs(hit.sidewaysSlip), 0.02f);
    const Vec3 v = car.body->velocity();
    const Vec3 side = car.object->transform().right();
    EXPECT_LT(std::abs(glm::dot(v, side)), 0.2f);
}

TEST_F(WheelColliderTest, ClimbsAKerbAtSpeed) {
    const std::string ground = R"({"name": "Ground", "position": [0, -0.5, 0],
          "components": [{"type": "BoxCollider", "size": [400, 1, 4000]}]},
        {"name": "Kerb", "position": [0, 0.025, 20],
          "components": [{"type": "BoxCollider", "size": [20, 0.05, 1.0]}]})";
    Car car = load({}, ground);
    run(1);
    car.body->setVelocity(Vec3(0, 0, 10));
    car.setMotor(300);
    run(4);
    EXPECT_GT(car.position().z, 35.0f);
    EXPECT_GT(car.forwardSpeed(), 7.0f);
    EXPECT_LT(std::abs(car.position().x), 0.3f);
    EXPECT_LT(angleBetween(car.rotation(), eng::identityQuat()), 3.0f);
}

TEST_F(WheelColliderTest, BumpStopTakesHardLandingsBeforeTheTravelRunsOut) {
    // Dropped level from rising heights: the suspension takes the landing, the bump stop
    // its last part, and the body stays clear of the ground.
    // From 2 m the landing is more than the short test travel can take: the hard stop
    // holds the last few centimetres.
    const struct { float height, deepest; } cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 1.1f}};
    for (const auto& [height, allowed] : cases) {
        SCOPED_TRACE(height);
        Car car = load({0, height, 0});
        float deepest = 0, lowest = 1e9f;
        for (int i = 0; i < 150; ++i) {
            stepFrames(1, kStep);
            for (auto* w : car.wheels)
                deepest = std::max(deepest, w->compression() / w->suspensionDistance);
            lowest = std::min(lowest, car.position().y);
        }
        EXPECT_LT(deepest, allowed) << "ran out of travel";
        EXPECT_GT(deepest, 0.7f) << "the bump stop's range was reached";
        EXPECT_GT(lowest, -0.15f);
        EXPECT_NEAR(car.position().y, 0.0f, 0.03f);
    }
}

TEST_F(WheelColliderTest, CoastingUpASlopeTradesSpeedForHeight) {
    // A 12-degree wedge 3 m high: coasting over it, the car gains no energy from its
    // springs (they push along the ground's normal, which does no work).
    const std::string ground = R"({"name": "Ground", "position": [0, -0.5, 0],
          "components": [{"type": "BoxCollider", "size": [400, 1, 4000]}]},
        {"name": "Slope", "position": [0, -1.5, 30], "rotation": [-12, 0, 0],
          "components": [{"type": "BoxCollider", "size": [20, 3, 60]}]})";
    Car car = load({}, ground);
    run(1);
    const float v0 = 20;
    car.body->setVelocity(Vec3(0, 0, v0));
    for (auto* w : car.wheels)
        w->setRpm(v0 / w->radius * 60 / 6.2831853f);
    float topY = -1, speedAtTop = 0;
    for (int i = 0; i < 200; ++i) {
        stepFrames(1, kStep);
        if (car.position().y > topY) {
            topY = car.position().y;
            speedAtTop = glm::length(car.body->velocity());
        }
        if (car.position().z > 55) break;
    }
    ASSERT_GT(topY, 3.0f);
    const float ideal = std::sqrt(v0 * v0 - 2 * 9.81f * topY);
    EXPECT_LT(speedAtTop, ideal + 0.05f) << "gained energy on the way up";
    EXPECT_GT(speedAtTop, ideal - 1.0f) << "the foot of the slope is a kink: it costs a little";
}

std::shared_ptr<eng::MeshData> roadGrid(float width, float length, int cellsX, int cellsZ) {
    auto m = std::make_shared<eng::MeshData>();
    m->name = "road";
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x)
            m->positions.push_back(Vec3(-width / 2 + width * float(x) / float(cellsX), 0,
                                        -50 + length * float(z) / float(cellsZ)));
    m->normals.assign(m->positions.size(), Vec3(0, 1, 0));
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            const uint32_t i = uint32_t(z * (cellsX + 1) + x);
            const uint32_t j = i + uint32_t(cellsX + 1);
            m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    m->computeBounds();
    return m;
}

TEST_F(WheelColliderTest, StaysOnAMeshRoadAt300KilometresPerHour) {
    const std::string none = R"({"name": "Nothing"})";
    Car car = load({}, none);
    eng::GameObject& road = engine().createObject("Road");
    road.addComponent<eng::MeshCollider>().setMesh(roadGrid(20, 2000, 10, 1000));
    run(1);
    ASSERT_TRUE(car.wheels[0]->isGrounded());
    car.body->setVelocity(Vec3(0, 0, 300 / 3.6f));
    float lowest = 1e9f;
    for (int i = 0; i < 300; ++i) {
        stepFrames(1, kStep);
        lowest = std::min(lowest, car.position().y);
    }
    EXPECT_GT(car.position().z, 400.0f);
    // The sudden speed pitches the car onto its front springs, never through the road.
    EXPECT_GT(lowest, -0.25f);
    EXPECT_NEAR(car.position().y, 0.0f, 0.05f);
    for (auto* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
}

TEST_F(WheelColliderTest, FollowsTheSamePathAtShortAndLongSteps) {
    // Accelerate, steer for a while, coast: the path at 0.004 s steps stays within a
    // small distance of the path at 0.02 s steps.
    auto drive = [&](float fixedDt) {
        restart();
        Car car = load();
        engine().setFixedDeltaTime(fixedDt);
        std::vector<Vec3> path;
        for (int frame = 0; frame < 400; ++frame) {
            const float t = float(frame) * 0.02f;
            car.setMotor(t > 1.0f && t < 4.0f ? 350.0f : 0.0f);
            car.setSteer(t > 2.0f && t < 3.5f ? 8.0f : 0.0f);
            engine().step(0.02);
            if (frame % 50 == 49) path.push_back(car.position());
        }
        return path;
    };
    const auto coarse = drive(0.02f);
    const auto fine = drive(0.004f);
    ASSERT_EQ(coarse.size(), fine.size());
    EXPECT_GT(glm::length(coarse.back() - coarse.front()), 20.0f);
    for (size_t i = 0; i < coarse.size(); ++i)
        EXPECT_LT(glm::length(coarse[i] - fine[i]), 0.25f) << "sample " << i;
}

TEST_F(WheelColliderTest, LiesOnItsRoofAfterARoll) {
    CarSetup s;
    s.y = 1.5f;
    Car car = load(s);
    // Thrown sideways with a strong roll: it lands upside down.
    car.body->setVelocity(Vec3(3, 4, 0));
    car.body->setAngularVelocity(Vec3(0, 0, -7.5f));
    run(6);
    const Vec3 up = car.rotation() * Vec3(0, 1, 0);
    EXPECT_LT(up.y, -0.9f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.05f);
    EXPECT_GT(car.position().y, 0.5f);  // the roof is on the ground, the car is not in it
    for (auto* w : car.wheels)
        EXPECT_FALSE(w->isGrounded());
}

TEST_F(WheelColliderTest, PoseFollowsSuspensionSteerAndSpin) {
    Car car = load();
    run(2);
    car.setSteer(20);
    car.setMotor(200);
    run(0.5);
    Vec3 pos;
    eng::Quat rot;
    car.wheels[0]->getWorldPose(pos, rot);
    const Vec3 mount = car.wheels[0]->transform().position();
    const Vec3 up = car.rotation() * Vec3(0, 1, 0);
    // Straight below its mount along the body's up axis, wherever the suspension is ...
    const Vec3 drop = mount - pos;
    EXPECT_GT(glm::dot(drop, up), 0.05f);
    EXPECT_NEAR(glm::length(glm::cross(drop, up)), 0.0f, 1e-4f);
    // ... and standing on the ground: its centre one radius above it.
    EXPECT_NEAR(pos.y, 0.35f, 0.01f);
    // The axle (right axis) turned by the steer angle; spin leaves the axle alone.
    const Vec3 axle = rot * Vec3(1, 0, 0);
    const Vec3 bodyRight = car.rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(axle, bodyRight), -1.0f, 1.0f))), 20.0f,
                0.5f);
}

TEST_F(WheelColliderTest, RadiusChangesTakeEffectAtTheNextStep) {
    Car car = load();
    run(2);
    const float y0 = car.position().y;
    for (auto* w : car.wheels)
        w->radius = 0.45f;
    run(2);
    EXPECT_NEAR(car.position().y - y0, 0.10f, 0.02f);
}

TEST_F(WheelColliderTest, SameRunGivesBitIdenticalStates) {
    // Replays and ghost cars rest on this: a scripted drive with a collision hashes the
    // same every time.
    auto hashRun = [&] {
        restart();
        const std::string ground = R"({"name": "Ground", "position": [0, -0.5, 0],
              "components": [{"type": "BoxCollider", "size": [400, 1, 4000]}]},
            {"name": "Crate", "position": [1, 0.5, 25],
              "components": [{"type": "Rigidbody", "mass": 40}, {"type": "BoxCollider"}]})";
        Car car = load({}, ground);
        auto* crate = find("Crate")->getComponent<eng::Rigidbody>();
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void* p, size_t n) {
            auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        for (int frame = 0; frame < 400; ++frame) {
            const float t = float(frame) * 0.02f;
            car.setMotor(t < 4 ? 400.0f : 0.0f);
            car.setSteer(t > 1 && t < 2 ? 3.0f : 0.0f);
            engine().step(0.02);
            for (eng::Rigidbody* rb : {car.body, crate}) {
                const Vec3 p = rb->transform().position(), v = rb->velocity(),
                           w = rb->angularVelocity();
                const eng::Quat q = rb->transform().rotation();
                mix(&p, sizeof p), mix(&v, sizeof v), mix(&w, sizeof w), mix(&q, sizeof q);
            }
            for (auto* w : car.wheels) {
                const float r = w->rpm();
                mix(&r, sizeof r);
            }
        }
        EXPECT_GT(glm::length(crate->transform().position() - Vec3(1, 0.5f, 25)), 0.5f)
            << "the crate was hit";
        return h;
    };
    const uint64_t first = hashRun();
    EXPECT_EQ(first, hashRun());
}

}  // namespace

namespace {

// Keeps the overlay lines of the last frame before the renderer draws and clears them.
struct OverlayCapture : eng::EngineSystem {
    int order() const override { return 899; }
    void render(eng::Engine&) override { lines = eng::DebugDraw::lines(); }
    std::vector<eng::DebugLine> lines;
};

TEST_F(WheelColliderTest, DeveloperOverlayQueuesWheelCastsAndForces) {
    restart({"--dev"});
    auto& capture = engine().addSystem(std::make_unique<OverlayCapture>());
    Car car = load();
    stepFrames(30, kStep);
    // The cast of the front-left wheel runs from one radius above its mount downwards.
    const Vec3 mount = car.wheels[0]->transform().position();
    bool castDrawn = false;
    for (const eng::DebugLine& l : capture.lines)
        if (glm::length(l.from - (mount + Vec3(0, 0.35f, 0))) < 0.02f && l.to.y < l.from.y)
            castDrawn = true;
    EXPECT_TRUE(castDrawn);
    EXPECT_GT(capture.lines.size(), 4u * 4);
    eng::DebugDraw::clear();
    restart();
    EXPECT_FALSE(eng::DebugDraw::enabled());
}

}  // namespace
