// Every quality level draws the test track in a window on Mesa's software renderer: each
// level compiles its own shader variants (per-vertex light, fog forms, shadow taps, lamps),
// and a variant that fails to build only logs an error and falls back, so the log must stay
// clean and the picture must still show the sky and the road.
#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "platform/render/quality.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"
#include "support/run_process.h"

namespace {

class QualityLadder : public test::EngineFixture, public ::testing::WithParamInterface<int> {};

TEST_P(QualityLadder, DrawsTheTrackWithoutErrors) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string file = (dataDir() / "shot.png").string();
    const auto run = test::runProcessCaptured(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--scene", "TestTrack",
         "--quality", std::to_string(GetParam()), "--screenshot", file, "--frames", "3", "--width",
         "320", "--height", "180", "--log-level", "warning", "--data-dir", dataDir().string()},
        test::windowedEnv());
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    auto shot = eng::Texture::fromFile(file);
    ASSERT_TRUE(shot.ok()) << shot.error();
    const eng::Texture& t = *shot.value();
    const eng::Color sky = t.pixel(t.width() / 3, t.height() / 20);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "blue sky at the top";
    const eng::Color road = t.pixel(t.width() * 13 / 20, t.height() * 19 / 20);
    EXPECT_LT(std::abs(road.r - road.b), 0.08f) << "grey road under the camera";
}

INSTANTIATE_TEST_SUITE_P(Levels, QualityLadder, ::testing::Range(0, eng::Quality::count()),
                         [](const auto& info) {
                             std::string n = eng::Quality::names()[size_t(info.param)];
                             n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                             return n;
                         });

// What a quality level needs is made when a frame first asks for it: here the main menu
// starts at Medium (drawn straight to the window) and goes down to Low (a scene target at
// 0.85 of the window, shown by its own pass, and other surface variants) at frame 50. At
// frame 80 it must look as it does when Low was chosen at frame 1: only the exhaust smoke,
// which Low emits less of, may differ.
class QualityChange : public test::EngineFixture {};

TEST_F(QualityChange, ALevelChosenMidRunDrawsAsWhenChosenAtTheStart) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    auto shoot = [&](int changeAt) {
        const std::string name = fmt::format("change{}", changeAt);
        const auto script = dataDir() / (name + ".json");
        const auto shot = dataDir() / (name + ".png");
        std::string times;
        for (int i = 0; i < 90; ++i)
            times += fmt::format("{}{}", i ? "," : "", 1.0 / 60);
        std::ofstream(script) << fmt::format(
            R"({{"scene": "MainMenu", "frameTimes": [{}], "steps": [)"
            R"({{"frame": {}, "call": "Canvas/Settings/SettingsScreen.ChangeQuality", "arg": 1}},)"
            R"({{"frame": 80, "screenshot": "{}"}}, {{"frame": 82, "quit": true}}]}})",
            times, changeAt, shot.string());
        const auto run = test::runProcessCaptured(
            {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--script",
             script.string(), "--width", "320", "--height", "180", "--log-level", "warning",
             "--data-dir", (dataDir() / name).string()},
            test::windowedEnv());
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        auto t = eng::Texture::fromFile(shot);
        EXPECT_TRUE(t.ok()) << t.error();
        return t.ok() ? t.value() : nullptr;
    };
    const auto late = shoot(50), early = shoot(1);
    ASSERT_TRUE(late && early);
    ASSERT_EQ(late->width(), early->width());
    ASSERT_EQ(late->height(), early->height());
    size_t differ = 0;
    for (size_t i = 0; i < late->pixels().size(); i += 4)
        differ += !std::equal(&late->pixels()[i], &late->pixels()[i] + 3, &early->pixels()[i]);
    const size_t pixels = late->pixels().size() / 4;
    EXPECT_LT(differ, pixels / 50) << differ << " of " << pixels << " pixels differ";
}

}  // namespace
