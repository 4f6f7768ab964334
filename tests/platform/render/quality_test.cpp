/*
 * Checks the table of quality levels and the ways to choose one: by index, and by index or name on
 * the command line. The chosen level is static state read back through current() and settings(),
 * while version() goes up when a level is applied, so the fixture restores the default after each
 * test.
 */
#include "platform/render/quality.h"

#include "support/engine_fixture.h"

namespace {

using eng::Quality;

class QualityTest : public test::EngineFixture {
  protected:
    void TearDown() override {
        // Without this, a test that ends on level 6 would hand that level on to whatever runs next
        // in the same process.
        Quality::apply(Quality::kDefault);
        EngineFixture::TearDown();
    }
};

TEST_F(QualityTest, SevenNamedLevelsWithMediumByDefault) {
    const std::vector<std::string> expected{"Lowest", "Very Low",  "Low",    "Medium",
                                            "High",   "Very High", "Highest"};
    EXPECT_EQ(Quality::names(), expected);
    EXPECT_EQ(Quality::current(), 3);
}

TEST_F(QualityTest, ApplyByIndexChangesTheSettingsAndRefusesOutOfRange) {
    const auto v = Quality::version();
    EXPECT_TRUE(Quality::apply(6));
    EXPECT_EQ(Quality::current(), 6);
    EXPECT_GT(Quality::version(), v);
    EXPECT_GE(Quality::settings().shadowResolution, Quality::settings(3).shadowResolution);
    EXPECT_GT(Quality::settings().antiAliasing, 0);
    // These are the nearest indices outside 0..6; a refused one must leave the level applied
    // before it in place.
    for (int bad : {-1, 7}) {
        EXPECT_FALSE(Quality::apply(bad));
        EXPECT_EQ(Quality::current(), 6) << bad;
    }
    EXPECT_TRUE(logs().contains("quality level 7 does not exist"));
}

TEST_F(QualityTest, LevelsRiseMonotonically) {
    // Comparing neighbours is enough, since the order then holds between any two levels.
    for (int i = 1; i < Quality::count(); ++i) {
        const auto& lo = Quality::settings(i - 1);
        const auto& hi = Quality::settings(i);
        EXPECT_LE(lo.shadowResolution, hi.shadowResolution) << hi.name;
        EXPECT_LE(lo.shadowDistance, hi.shadowDistance) << hi.name;
        EXPECT_LE(lo.renderScale, hi.renderScale) << hi.name;
        EXPECT_LE(lo.particleDensity, hi.particleDensity) << hi.name;
        EXPECT_LE(lo.antiAliasing, hi.antiAliasing) << hi.name;
        EXPECT_LE(lo.shadowTaps, hi.shadowTaps) << hi.name;
        EXPECT_LE(lo.lamps, hi.lamps) << hi.name;
        EXPECT_LE(lo.drawDistance, hi.drawDistance) << hi.name;
        // What a level draws, every level above draws too.
        EXPECT_LE(lo.pixelLighting, hi.pixelLighting) << hi.name;
        EXPECT_LE(lo.skyFog, hi.skyFog) << hi.name;
        EXPECT_LE(lo.groundVariation, hi.groundVariation) << hi.name;
        EXPECT_LE(lo.gloss, hi.gloss) << hi.name;
        EXPECT_LE(lo.clouds, hi.clouds) << hi.name;
    }
}

TEST_F(QualityTest, CommandLineChoosesTheStartLevelByIndexOrName) {
    restart({"--quality", "1"});
    EXPECT_EQ(Quality::current(), 1);
    // Names match the list in the first test, where "Very High" stands at index 5 counting from 0.
    restart({"--quality", "Very High"});
    EXPECT_EQ(Quality::current(), 5);
}

}  // namespace
