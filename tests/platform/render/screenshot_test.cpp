// The game under a virtual X display with Mesa's software renderer: TestTrack is drawn and
// written as a PNG, then we look where the camera looks.
#include "platform/render/texture.h"
#include "support/engine_fixture.h"
#include "support/run_process.h"

namespace {

struct Region {
    float r = 0, g = 0, b = 0;
};
// The mean colour of a box given in fractions of the picture, y from the bottom.
Region mean(const eng::Texture& t, float x0, float x1, float y0, float y1) {
    Region m;
    int n = 0;
    for (int y = int((1 - y1) * float(t.height())); y < int((1 - y0) * float(t.height())); ++y)
        for (int x = int(x0 * float(t.width())); x < int(x1 * float(t.width())); ++x) {
            const eng::Color c = t.pixel(x, y);
            m.r += c.r, m.g += c.g, m.b += c.b, ++n;
        }
    if (n) m.r /= float(n), m.g /= float(n), m.b /= float(n);
    return m;
}

class ScreenshotTest : public test::EngineFixture {};

TEST_F(ScreenshotTest, TestTrackShowsSkyRoadAndCar) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string file = (dataDir() / "testtrack.png").string();
    const int code = test::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--scene", "TestTrack",
         "--screenshot", file, "--frames", "5", "--width", "640", "--height", "360", "--log-level",
         "warning", "--data-dir", dataDir().string()},
        test::windowedEnv());
    ASSERT_EQ(code, 0) << "the windowed run failed";
    auto shot = eng::Texture::fromFile(file);
    ASSERT_TRUE(shot.ok()) << shot.error();
    const eng::Texture& t = *shot.value();
    ASSERT_EQ(t.width(), 640);
    ASSERT_EQ(t.height(), 360);

    // Not blank: the brightness varies across the picture.
    double sum = 0, sq = 0;
    const size_t n = size_t(t.width()) * size_t(t.height());
    for (size_t i = 0; i < n; ++i) {
        const double l =
            (t.pixels()[i * 4] + t.pixels()[i * 4 + 1] + t.pixels()[i * 4 + 2]) / (3.0 * 255.0);
        sum += l, sq += l * l;
    }
    const double variance = sq / double(n) - (sum / double(n)) * (sum / double(n));
    EXPECT_GT(variance, 0.005) << "the picture is nearly one colour";

    const Region sky = mean(t, 0.2f, 0.5f, 0.85f, 0.97f);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "sky at the top is blue";
    EXPECT_GT(sky.b, 0.6f);
    const Region car = mean(t, 0.47f, 0.53f, 0.32f, 0.37f);
    EXPECT_GT(car.r, 2 * car.g) << "the red car sits in front of the camera";
    EXPECT_GT(car.r, 2 * car.b);
    const Region road = mean(t, 0.6f, 0.7f, 0.03f, 0.1f);
    EXPECT_LT(std::abs(road.r - road.g), 0.06f) << "grey asphalt under the camera";
    EXPECT_LT(std::abs(road.g - road.b), 0.06f);
    EXPECT_GT(road.g, 0.08f);
    EXPECT_LT(road.g, 0.6f);
}

// Three boxes of one mesh and one material are drawn as one instanced call: each must stand
// where its own object is (left, middle turned, right), with ground between them.
TEST_F(ScreenshotTest, RenderersSharingAMeshEachStandWhereTheirObjectIs) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string file = (dataDir() / "instances.png").string();
    const int code = test::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--scene",
         "InstancingSample", "--screenshot", file, "--frames", "3", "--width", "320", "--height",
         "180", "--log-level", "warning", "--data-dir", dataDir().string()},
        test::windowedEnv());
    ASSERT_EQ(code, 0) << "the windowed run failed";
    auto shot = eng::Texture::fromFile(file);
    ASSERT_TRUE(shot.ok()) << shot.error();
    const eng::Texture& t = *shot.value();
    for (float x : {0.27f, 0.5f, 0.76f}) {
        const Region box = mean(t, x - 0.02f, x + 0.02f, 0.43f, 0.47f);
        EXPECT_GT(box.b, box.r + 0.3f) << "a blue box at " << x;
    }
    for (float x : {0.38f, 0.62f}) {
        const Region gap = mean(t, x - 0.01f, x + 0.01f, 0.43f, 0.47f);
        EXPECT_LT(std::abs(gap.b - gap.r), 0.1f) << "grey ground between the boxes at " << x;
    }
}

}  // namespace
