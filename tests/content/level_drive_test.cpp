// Every level template driven to its finish by the autopilot with the hatchback, headless,
// through the real physics: each must pass its finish line within its time limit without
// the car falling off, running out of hit points or ending the run.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "content/track_builder.h"
#include "platform/data/resources.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "vehicle/autopilot.h"
#include "vehicle/car_system.h"

namespace {

// The game's levels: Levels/Level (0) … (47); the last one's index is the host scenes'
// LastLevel.
constexpr int kLevels = 48;

std::string levelScene(int level) {
    return fmt::format(R"({{"objects": [
      {{"name": "Level", "components": [{{"type": "SampleLevel", "level": {}}}]}},
      {{"template": "Cars/Hatchback", "name": "Player", "tag": "Player"}},
      {{"name": "Driver", "components": [{{"type": "Autopilot"}}]}}]}})",
                       level);
}

class LevelDrive : public test::EngineFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LevelDrive, AutopilotReachesTheFinish) {
    const int level = GetParam();
    ASSERT_TRUE(eng::Resources::resourceExists(fmt::format("Levels/Level ({})", level)));
    ASSERT_EQ(loadSceneText(levelScene(level), fmt::format("Level {}", level)).errors, 0);
    auto* track = engine().findFirst<content::TrackBuilder>();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->plan().errors.empty()) << track->plan().errors.front();
    for (auto& w : track->plan().warnings)
        ADD_FAILURE() << "plan: " << w;
    auto* car = engine().findFirst<game::CarSystem>();
    auto* driver = engine().findFirst<game::Autopilot>();
    ASSERT_TRUE(car && driver);
    eng::GameObject& player = car->gameObject();

    // Game time: the plan's length at a slow 8 m/s, plus the start.
    const double limit = 20 + track->plan().finishS / 8.0;
    const double dt = 1.0 / 25;
    double t = 0;
    float lowest = 1e9f;
    while (t < limit && !driver->pastFinish()) {
        engine().step(dt);
        t += dt;
        lowest = std::min(lowest, player.transform().position().y);
        if (std::getenv("FLIPDRIVE_TRACE") && int(t / dt) % 5 == 0) {
            const auto p = player.transform().position();
            std::printf("t %.1f s %.0f kph %.0f want %.0f pos (%.1f %.1f %.1f) up %.2f gear %d v %.2f h %.2f torque %.0f hb %.0f health %.0f\n", t,
                        driver->progress(), car->kph,
                        driver->wantedSpeed() * 3.6,
                        p.x, p.y, p.z, player.transform().up().y, car->CurrentGear, car->Vertical, car->Horizontal, car->torque, car->handBrake, car->Health);
        }
        ASSERT_GT(player.transform().position().y, -9)
            << fmt::format("fell off at {:.0f} m of {:.0f} after {:.1f} s", driver->progress(),
                           track->plan().finishS, t);
        ASSERT_FALSE(car->GameOver) << fmt::format("run over at {:.0f} m after {:.1f} s",
                                                   driver->progress(), t);
    }
    EXPECT_TRUE(driver->pastFinish()) << fmt::format(
        "at {:.0f} m of {:.0f} after {:.1f} s, {:.0f} km/h, at ({:.1f}, {:.1f}, {:.1f})",
        driver->progress(), track->plan().finishS, t, car->kph, player.transform().position().x,
        player.transform().position().y, player.transform().position().z);
    RecordProperty("seconds", fmt::format("{:.1f}", t));
    std::printf("level %d \"%s\": %.0f m in %.1f s, health %.0f, crashes %d\n", level,
                track->title.c_str(), track->plan().finishS, t, car->Health, car->Crashes);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDrive, ::testing::Range(0, kLevels),
                         [](const auto& info) { return fmt::format("Level{}", info.param); });

}  // namespace
