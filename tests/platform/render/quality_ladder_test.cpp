// Every quality level draws the test track in a window on Mesa's software renderer: each
// level compiles its own shader variants (per-vertex light, fog forms, shadow taps, lamps),
// and a variant that fails to build only logs an error and falls back, so the log must stay
// clean and the picture must still show the sky and the road.
#include <fmt/format.h>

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

}  // namespace
