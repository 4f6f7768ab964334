// The car on TestTrack: the cost of one frame with one physics step while the car drives
// (everything the headless frame runs: the car's physics-step and frame work, the other
// components, the world step, particles and trails), the car controller's own work alone,
// and, as counters of single runs, each car's driving figures: 0–100 km/h time, top speed,
// 100–0 braking distance and the slip angle (heading against travel) of a handbrake
// slide from 60 km/h at half lock with the throttle held.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/engine.h"
#include "platform/data/resources.h"
#include "platform/data/scene_manager.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/car_choice.h"
#include "vehicle/car_system.h"
#include "vehicle/drive_figures.h"

namespace {

struct Track {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::ScriptedInput> input;
    eng::GameObject* player = nullptr;
    game::CarSystem* car = nullptr;
    eng::Rigidbody* body = nullptr;

    explicit Track(int carNumber) {
        eng::Paths::setDataDir(std::filesystem::temp_directory_path() / "flipdrive-bench-car");
        engine = eng::makeEngine({"--headless"});
        auto cars = game::CarChoice::templates();
        auto doc = eng::Resources::json("scenes/TestTrack.json");
        auto scene = game::CarChoice::withCar(*doc.value(), cars.value().at(size_t(carNumber)));
        auto* scenes = eng::SceneManager::of(*engine);
        scenes->addScene("TestTrack", scene.value());
        scenes->loadScene("TestTrack");
        player = engine->find("Player");
        car = player->getComponent<game::CarSystem>();
        body = player->getComponent<eng::Rigidbody>();
        input = std::make_unique<eng::ScriptedInput>(*engine);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->step(0.02);
    }
    /// At the start of the long straight, settled.
    void toStraight() {
        player->transform().setPositionAndRotation({-39, 0.3f, -590}, eng::identityQuat());
        step(75);
    }
    double distance(const eng::Vec3& from) const {
        return glm::distance(from, player->transform().position());
    }
};

void BM_TestTrackFrameWithOnePhysicsStep(benchmark::State& state) {
    Track t(int(state.range(0)));
    t.toStraight();
    t.input->setAxisRaw("Vertical", 1).setAxisRaw("Horizontal", 0.0f);
    t.step(100);
    int frames = 0;
    for (auto _ : state) {
        t.engine->step(0.02);       // exactly one physics step per frame
        if (++frames % 400 == 0) {  // keep it on the ground and moving
            state.PauseTiming();
            t.player->transform().setPositionAndRotation({-39, 0.3f, -590}, eng::identityQuat());
            t.body->setVelocity({0, 0, 15});
            state.ResumeTiming();
        }
    }
    state.counters["kph"] = t.car->kph;
    state.counters["up"] = t.player->transform().up().y;
}
BENCHMARK(BM_TestTrackFrameWithOnePhysicsStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

void BM_CarControllerWork(benchmark::State& state) {
    Track t(0);
    t.input->setAxisRaw("Vertical", 1).setAxisRaw("Horizontal", 0.3f);
    t.step(100);
    for (auto _ : state) {
        t.car->onPhysicsStep();
        t.car->onFrame();
    }
}
BENCHMARK(BM_CarControllerWork)->Unit(benchmark::kMicrosecond);

void BM_CarFigures(benchmark::State& state) {
    const int n = int(state.range(0));
    double zeroTo100 = -1, topSpeed = 0, braking = -1, driftMean = 0, driftMax = 0;
    for (auto _ : state) {
        {
            Track t(n);
            t.toStraight();
            t.input->setAxisRaw("Vertical", 1);
            for (int i = 0; i < 50 * 45; ++i) {
                t.step();
                if (zeroTo100 < 0 && t.car->kph >= 100) zeroTo100 = (i + 1) * 0.02;
                topSpeed = std::max(topSpeed, double(t.car->kph));
                if (t.player->transform().position().z > 650) break;
            }
        }
        {
            Track t(n);
            t.toStraight();
            t.input->setAxisRaw("Vertical", 1);
            while (t.car->kph < 100)
                t.step();
            t.input->setAxisRaw("Vertical", -1);
            const eng::Vec3 from = t.player->transform().position();
            while (glm::dot(t.body->velocity(), t.player->transform().forward()) > 0.05f)
                t.step();
            braking = t.distance(from);
        }
        {
            Track t(n);
            t.toStraight();
            t.input->setAxisRaw("Vertical", 1);
            while (t.car->kph < 60)
                t.step();
            // Half lock, handbrake and throttle held: the slide the handbrake starts.
            t.input->setAxisRaw("Horizontal", 0.5f).buttonDown("Handbrake");
            double sum = 0;
            int count = 0;
            for (int i = 0; i < 100; ++i) {  // 2 s; the mean is over the last 1.5 s
                t.step();
                const eng::Vec3 v = t.body->velocity();
                if (glm::length(v) < 1) continue;
                const double slip = glm::degrees(std::acos(
                    std::clamp(double(glm::dot(glm::normalize(v), t.player->transform().forward())),
                               -1.0, 1.0)));
                driftMax = std::max(driftMax, slip);
                if (i >= 25) sum += slip, ++count;
            }
            driftMean = count ? sum / count : 0;
        }
    }
    state.counters["0-100 s"] = zeroTo100;
    state.counters["top kph"] = topSpeed;
    state.counters["100-0 m"] = braking;
    state.counters["drift deg"] = driftMean;
    state.counters["drift max deg"] = driftMax;
    // The big ramp at three speeds and a steering tap at 80 % of the car's limit.
    for (float kph : {60.0f, 90.0f, 110.0f}) {
        Track t(n);
        test::DriveCar d{*t.engine, *t.player, *t.car, *t.body, *t.input};
        const test::RampRun r = test::rampRun(d, kph);
        const std::string k = "ramp" + std::to_string(int(kph)) + " ";
        state.counters[k + "lost kph"] = r.lostKph;
        state.counters[k + "yaw deg"] = r.peakYawDeg;
        state.counters[k + "scrapes"] = r.bodyScrapes;
        state.counters[k + "upright"] = r.landedUpright;
        state.counters[k + "peak kN"] = r.peakSuspensionN / 1000;
    }
    {
        Track t(n);
        test::DriveCar d{*t.engine, *t.player, *t.car, *t.body, *t.input};
        state.counters["tap slip deg"] = test::steeringTapSlip(d, 0.8f * t.car->MaxSpeed);
    }
    {
        Track t(n);
        test::DriveCar d{*t.engine, *t.player, *t.car, *t.body, *t.input};
        state.counters["drop3m scrapes"] = test::dropScrapes(d, 3);
    }
}
BENCHMARK(BM_CarFigures)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
