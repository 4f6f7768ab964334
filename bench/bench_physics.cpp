// Physics step costs: the test car on a 20,000-triangle road with 50 loose props, and a
// pile of 500 boxes settling; a scene of many static colliders torn down.
#include <benchmark/benchmark.h>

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

std::unique_ptr<eng::Engine> makeEngine() {
    return eng::makeEngine({"--headless"});
}

// Builds a grid of (cellsX + 1) × (cellsZ + 1) points, row by row along x, centred on x = 0 and
// starting at z = -100. With 20 × 500 cells that is 10,521 points and 20,000 triangles. Both cell
// counts are divisors, so they must be at least 1.
std::shared_ptr<eng::MeshData> road(int cellsX, int cellsZ, float width, float length) {
    auto m = std::make_shared<eng::MeshData>();
    // The remainder gives bumps from 0 to 0.08 in a fixed pattern, the same road on each run: x =
    // 1, z = 0 gives 7 % 5 = 2, a height of 0.04.
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x)
            m->positions.push_back({-width / 2 + width * float(x) / float(cellsX),
                                    0.02f * float((x * 7 + z * 13) % 5),
                                    -100 + length * float(z) / float(cellsZ)});
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            // `i` is a cell's corner and `j` the same corner one row further on. With 20 cells
            // across, x = 0, z = 1 gives i = 21, j = 42 and the triangles (21, 42, 22) and (22,
            // 42, 43). Both wind the same way, so their cross-product normals point up.
            const uint32_t i = uint32_t(z * (cellsX + 1) + x), j = i + uint32_t(cellsX + 1);
            m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    return m;
}

void BM_CarStepOnRoadWithProps(benchmark::State& state) {
    auto e = makeEngine();
    auto* scenes = eng::SceneManager::of(*e);
    scenes->addScene("Bench", eng::Json::parse(test::carScene({}, R"({"name": "Nothing"})")));
    scenes->loadScene("Bench");
    eng::GameObject& roadObj = e->createObject("Road");
    roadObj.addComponent<eng::MeshCollider>().setMesh(road(20, 500, 40, 1000));  // 20,000 triangles
    // Ten rows of five beside the line x = 0: x runs from 6 to 18 and z from 20 to 74. Prop 7
    // stands at x = 12, z = 26.
    for (int i = 0; i < 50; ++i) {
        eng::GameObject& prop = e->createObject("Prop");
        prop.transform().setPosition({float(i % 5) * 3 - 6 + 12, 0.5f, float(i / 5) * 6 + 20});
        prop.addComponent<eng::Rigidbody>().mass = 20;
        prop.addComponent<eng::BoxCollider>();
    }
    test::Car car(*e);
    // Two seconds of game time pass untimed before the motor is set.
    for (int i = 0; i < 100; ++i)
        e->step(0.02);
    car.setMotor(300);
    auto* world = eng::PhysicsWorld::of(*e);
    for (auto _ : state) {
        world->physicsStep(*e, 0.02f);
        // The road ends at z = 900 and the library picks the number of iterations, so the car is
        // put back before it can run off. This sets the position and leaves the speed alone.
        if (car.position().z > 800) car.object->transform().setPosition({0, 0.05f, 0});
    }
}
BENCHMARK(BM_CarStepOnRoadWithProps)->Unit(benchmark::kMicrosecond);

void BM_FiveHundredBoxesSettling(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = makeEngine();
        eng::GameObject& ground = e->createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<eng::BoxCollider>().size = {100, 1, 100};
        // Five layers of 10 × 10. Box 237 is in layer 2, at x = 2.7, y = 2.6, z = -1.7.
        for (int i = 0; i < 500; ++i) {
            eng::GameObject& b = e->createObject("Box");
            b.transform().setPosition({float(i % 10) * 1.1f - 5, 0.5f + float(i / 100) * 1.05f,
                                       float((i / 10) % 10) * 1.1f - 5});
            b.addComponent<eng::Rigidbody>();
            b.addComponent<eng::BoxCollider>();
        }
        auto* world = eng::PhysicsWorld::of(*e);
        // The first step with the new bodies runs untimed and is not among the 200 counted below.
        world->physicsStep(*e, 0.02f);
        state.ResumeTiming();
        for (int s = 0; s < 200; ++s)
            world->physicsStep(*e, 0.02f);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(200.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FiveHundredBoxesSettling)->Unit(benchmark::kMillisecond)->Iterations(3);

// Static boxes built into the world, then every one destroyed in one frame: the cost of
// leaving such a scene grows with the count, not with its square.
void BM_StaticCollidersTornDown(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto e = makeEngine();
        std::vector<eng::GameObject*> boxes;
        boxes.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            eng::GameObject& b = e->createObject("Box");
            // Rows of 300, two units apart: box 301 is at x = 2, z = 2. Without a `Rigidbody` the
            // boxes are static.
            b.transform().setPosition({float(i % 300) * 2, 0, float(i / 300) * 2});
            b.addComponent<eng::BoxCollider>();
            boxes.push_back(&b);
        }
        for (int s = 0; s < 150; ++s)  // three seconds of play: the broadphase has settled
            e->step(0.02);
        state.ResumeTiming();
        for (eng::GameObject* b : boxes)
            e->destroy(b);
        // This step is timed too, so work that `destroy` leaves for the frame is part of the
        // figure.
        e->step(0.02);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
// Linear cost would grow as 1 : 3 : 10 over these counts, quadratic cost as 1 : 9 : 100.
BENCHMARK(BM_StaticCollidersTornDown)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
