// The car's physics step against a reference: the same 1,200 kg four-wheel car on the same
// 20,000-triangle road with 50 loose 20 kg props, once as our engine runs it (the wheel
// colliders, the body, the contacts and their callbacks) and once as a plain Bullet
// program with Bullet's own btRaycastVehicle, which we keep here as the yardstick.
//
// Two workloads, one driver for both programs (the same throttle, brake and lane-keeping
// steering from the same readings): "beside" (props in rows beside the lane, a 90 km/h
// cruise) and "onroad" (props scattered over the lane, 90 km/h for 12 s, a stop, and
// again). Each benchmark runs both programs in interleaved rounds and reports the medians
// per step and their ratio (ours / reference; below 1 is faster), and what each program
// did: metres driven and props moved, which must be alike for the ratio to mean anything.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/test_car.h"
#include "platform/physics/wheel_collider.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kCells = 20, kRows = 500;  // 20 × 500 × 2 = 20,000 triangles
constexpr float kWidth = 40, kLength = 1000;

float roadHeight(int x, int z) {
    return 0.02f * float((x * 7 + z * 13) % 5);
}

std::shared_ptr<eng::MeshData> roadMesh() {
    auto m = std::make_shared<eng::MeshData>();
    for (int z = 0; z <= kRows; ++z)
        for (int x = 0; x <= kCells; ++x)
            m->positions.push_back({-kWidth / 2 + kWidth * float(x) / float(kCells),
                                    roadHeight(x, z), -100 + kLength * float(z) / float(kRows)});
    for (int z = 0; z < kRows; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = uint32_t(z * (kCells + 1) + x), j = i + uint32_t(kCells + 1);
            m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    m->computeBounds();
    return m;
}

/// Where the 50 props stand: five rows beside the lane, or scattered over it.
eng::Vec3 propAt(int i, bool onRoad) {
    if (!onRoad) return {float(i % 5) * 3 - 6 + 12, 0.5f, float(i / 5) * 6 + 20};
    const float x = float((i * 37) % 11) - 5.0f;  // -5 .. 5 m across the lane
    return {x, 0.5f, 30.0f + float(i) * 11.0f};
}

/// The driver of both programs: hold 90 km/h on the lane's centre line, or hold it for
/// 12 s, brake to a stop for 4 s, and again. 800 N·m on each rear wheel takes the car to
/// 90 km/h in about 7 s; the brake, 800 N·m on every wheel, stops it in about 3.5 s
/// without locking a wheel.
constexpr float kCruise = 25.0f;  // m/s
constexpr float kDriveTorque = 800, kBrakeTorque = 800, kWheelRadius = 0.35f;

struct Driver {
    bool stopAndGo;
    int step = 0;
    /// Drive (> 0) or brake (< 0) demand from -1 to 1 at this step and speed (m/s).
    float demand(float speed) {
        const int phase = (step++ / 50) % 16;  // 12 s cruising, 4 s stopping
        if (stopAndGo && phase >= 12) return -1;
        return std::clamp((kCruise - speed) * 0.5f, -0.3f, 1.0f);
    }
    /// Steer angle (radians, > 0 towards +x) that brings the car at `x` whose forward
    /// axis is `forwardX`, `forwardZ` back onto the lane's centre line x = 0 (along +z).
    static float steer(float x, float forwardX, float forwardZ) {
        const float heading = std::atan2(forwardX, forwardZ);
        const float wanted = std::clamp(-0.1f * x, -0.1f, 0.1f);
        return std::clamp(2.0f * (wanted - heading), -0.1f, 0.1f);
    }
    /// A car that left the lane (knocked off it by a prop) is put back at its start.
    static bool offLane(float x, float y) { return std::abs(x) > 12 || y < -2; }
};

/// Props further than this from where they stood were moved by the car.
constexpr float kMovedProp = 0.3f;

struct Ours {
    std::unique_ptr<eng::Engine> e;
    std::unique_ptr<test::Car> car;
    eng::PhysicsWorld* world = nullptr;
    Driver driver;
    std::vector<eng::GameObject*> props;
    double odometer = 0;  // metres driven

    explicit Ours(bool onRoad) : driver{onRoad} {
        e = eng::makeEngine({"--headless"});
        auto* scenes = eng::SceneManager::of(*e);
        scenes->addScene("Bench", eng::Json::parse(test::carScene({}, R"({"name": "Nothing"})")));
        scenes->loadScene("Bench");
        eng::GameObject& road = e->createObject("Road");
        road.addComponent<eng::MeshCollider>().setMesh(roadMesh());
        for (int i = 0; i < 50; ++i) {
            eng::GameObject& prop = e->createObject("Prop");
            prop.transform().setPosition(propAt(i, onRoad));
            prop.addComponent<eng::Rigidbody>().mass = 20;
            prop.addComponent<eng::BoxCollider>();
            props.push_back(&prop);
        }
        car = std::make_unique<test::Car>(*e);
        world = eng::PhysicsWorld::of(*e);
        for (int i = 0; i < 100; ++i)
            e->step(kStep);
    }
    void step() {
        const float speed = car->forwardSpeed();
        odometer += std::abs(speed) * kStep;
        const float d = driver.demand(speed);
        car->setMotor(d > 0 ? kDriveTorque * d : 0);
        car->setBrake(d < 0 ? kBrakeTorque * -d : 0);
        car->setSteer(
            glm::degrees(Driver::steer(car->position().x, car->object->transform().forward().x,
                                       car->object->transform().forward().z)));
        world->physicsStep(*e, kStep);
        if (car->position().z > 800) car->object->transform().setPosition({0, 0.05f, 0});
        if (Driver::offLane(car->position().x, car->position().y)) {
            car->object->transform().setPositionAndRotation({0, 0.05f, 0}, eng::identityQuat());
            car->body->setVelocity(eng::Vec3(0));
            car->body->setAngularVelocity(eng::Vec3(0));
        }
    }
    int propsMoved(bool onRoad) const {
        int n = 0;
        for (size_t i = 0; i < props.size(); ++i)
            n +=
                glm::length(props[i]->transform().position() - propAt(int(i), onRoad)) > kMovedProp;
        return n;
    }
    /// FNV-1a of every pose's bits: two builds that simulate alike print the same.
    uint64_t fingerprint() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const eng::Transform& t) {
            const eng::Vec3 p = t.position();
            const eng::Quat q = t.rotation();
            unsigned char bytes[sizeof p + sizeof q];
            std::memcpy(bytes, &p, sizeof p);
            std::memcpy(bytes + sizeof p, &q, sizeof q);
            for (unsigned char b : bytes)
                h = (h ^ b) * 1099511628211ull;
        };
        mix(car->object->transform());
        for (const eng::GameObject* g : props)
            mix(g->transform());
        return h;
    }
};

struct Reference {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    std::unique_ptr<btRigidBody> road;  // the vehicle's rays only stand on rigid bodies
    btBoxShape propShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> props;
    btBoxShape chassisBox{btVector3(0.85f, 0.3f, 2.0f)};
    btCompoundShape chassisShape;
    std::unique_ptr<btRigidBody> chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    Driver driver;
    double odometer = 0;

    explicit Reference(bool onRoad) : driver{onRoad} {
        world.setGravity(btVector3(0, -9.81f, 0));
        auto mesh = roadMesh();
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            auto v = [&](size_t k) {
                const eng::Vec3 p = mesh->positions[mesh->indices[i + k]];
                return btVector3(p.x, p.y, p.z);
            };
            triangles.addTriangle(v(0), v(1), v(2));
        }
        roadShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        road = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, roadShape.get()));
        world.addRigidBody(road.get());
        for (int i = 0; i < 50; ++i) {
            const eng::Vec3 p = propAt(i, onRoad);
            btVector3 inertia;
            propShape.calculateLocalInertia(20, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(20, nullptr, &propShape, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            props.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(props.back().get());
        }
        // The body box sits 0.3 m above the centre of mass, as on our test car.
        btTransform local = btTransform::getIdentity();
        local.setOrigin(btVector3(0, 0.3f, 0));
        chassisShape.addChildShape(local, &chassisBox);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(1200, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(0, 0.55f, 0));
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        tuning.m_suspensionStiffness = 30;
        tuning.m_suspensionDamping = 4.4f;
        tuning.m_suspensionCompression = 2.3f;
        tuning.m_frictionSlip = 1.2f;
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        world.addAction(vehicle.get());
        for (int i = 0; i < 4; ++i) {
            const btVector3 at((i % 2) ? 0.8f : -0.8f, -0.1f, i < 2 ? 1.35f : -1.35f);
            vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.2f, kWheelRadius,
                              tuning, i < 2);
        }
        for (int i = 0; i < 100; ++i)
            world.stepSimulation(kStep, 0, kStep);
    }
    void step() {
        const float speed = vehicle->getCurrentSpeedKmHour() / 3.6f;
        odometer += std::abs(speed) * kStep;
        const float d = driver.demand(speed);
        for (int i = 2; i < 4; ++i)
            vehicle->applyEngineForce(d > 0 ? kDriveTorque / kWheelRadius * d : 0, i);
        // The raycast vehicle's brake is an impulse per step.
        for (int i = 0; i < 4; ++i)
            vehicle->setBrake(d < 0 ? kBrakeTorque / kWheelRadius * -d * kStep : 0, i);
        const btTransform& pose = chassis->getWorldTransform();
        const btVector3 forward = pose.getBasis().getColumn(2);
        const float steer = Driver::steer(pose.getOrigin().x(), forward.x(), forward.z());
        for (int i = 0; i < 2; ++i)
            vehicle->setSteeringValue(steer, i);
        world.stepSimulation(kStep, 0, kStep);
        if (chassis->getWorldTransform().getOrigin().z() > 800) {
            btTransform t = chassis->getWorldTransform();
            t.setOrigin(btVector3(0, 0.55f, 0));
            chassis->setWorldTransform(t);
        }
        const btVector3 at = chassis->getWorldTransform().getOrigin();
        if (Driver::offLane(at.x(), at.y() - 0.5f)) {
            chassis->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(0, 0.55f, 0)));
            chassis->setLinearVelocity(btVector3(0, 0, 0));
            chassis->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    int propsMoved(bool onRoad) const {
        int n = 0;
        for (size_t i = 0; i < props.size(); ++i) {
            const btVector3 p = props[i]->getWorldTransform().getOrigin();
            const eng::Vec3 at = propAt(int(i), onRoad);
            n += (p - btVector3(at.x, at.y, at.z)).length() > kMovedProp;
        }
        return n;
    }
};

// Out of line, so that a profile shows each program's steps apart.
template <class P>
[[gnu::noinline]] double secondsPerStep(P& p, int steps) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        p.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / steps;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_CarStepAgainstRaycastVehicle(benchmark::State& state) {
    const bool onRoad = state.range(0) != 0;
    std::vector<double> ours, peer;
    for (auto _ : state) {
        Ours a(onRoad);
        Reference b(onRoad);
        for (int round = 0; round < 15; ++round) {  // interleaved, 4 s of driving each
            ours.push_back(secondsPerStep(a, 200));
            peer.push_back(secondsPerStep(b, 200));
        }
        // What each program did: both must drive alike and move the same props.
        state.counters["ours_m"] = a.odometer;
        state.counters["peer_m"] = b.odometer;
        state.counters["ours_props_moved"] = a.propsMoved(onRoad);
        state.counters["peer_props_moved"] = b.propsMoved(onRoad);
        if (std::getenv("FLIPDRIVE_BENCH_FINGERPRINT"))
            std::fprintf(stderr, "fingerprint %s: %016llx\n", onRoad ? "onroad" : "beside",
                         static_cast<unsigned long long>(a.fingerprint()));
    }
    const double o = median(ours) * 1e6, p = median(peer) * 1e6;
    state.counters["ours_us"] = o;
    state.counters["peer_us"] = p;
    state.counters["ratio"] = p > 0 ? o / p : 0;
    state.SetLabel(onRoad ? "props on the road, 90 km/h then stop" : "props beside the road");
}
BENCHMARK(BM_CarStepAgainstRaycastVehicle)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
