// The button entrance: growth from 0 to 1 in 0.3–0.45 s, and the endless pulse that
// follows when CustomAnimation is set as the entrance starts.
#include "menus/button_animate.h"

#include <gmock/gmock.h>

#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"
#include "support/engine_fixture.h"

namespace {

class ButtonAnimateTest : public test::EngineFixture {
  protected:
    static constexpr double kDt = 1.0 / 120;
    game::ButtonAnimate& load(bool custom, const char* mode = "PingPong") {
        loadSceneText(
            std::string(R"({"objects": [{"name": "Play", "components": [{"type": "ButtonAnimate",
            "CustomAnimation": )") +
            (custom ? "true" : "false") + R"(, "CustomScale": [1.1, 1.1, 1.1],
            "CustomScaleTime": 0.5, "tweenType": ")" +
            mode + R"("}]}, {"name": "Other", "components": [{"type": "ButtonAnimate"}]}]})");
        return *find("Play")->getComponent<game::ButtonAnimate>();
    }
    float scale(const char* name = "Play") { return find(name)->transform().localScale().x; }
};

TEST_F(ButtonAnimateTest, EntranceGrowsFromZeroToOneWithinTheRangeAndStays) {
    load(false);
    EXPECT_EQ(scale(), 1);  // untouched until its first frame
    stepFrames(1, kDt);     // Animate ran before this frame; one frame of growth
    const float first = scale();
    EXPECT_GT(first, 0);
    // Linear growth: the duration follows from the first frame's share.
    const double duration = kDt / first;
    EXPECT_GE(duration, 0.3 - 1e-3);
    EXPECT_LE(duration, 0.45 + 1e-3);
    EXPECT_NE(scale("Other"), first);  // each button draws its own duration
    stepSeconds(0.29, kDt);
    EXPECT_LT(scale(), 1);
    stepSeconds(0.17, kDt);
    EXPECT_EQ(scale(), 1);
    stepSeconds(2, kDt);
    EXPECT_EQ(scale(), 1);
    EXPECT_EQ(eng::Tween::count(*find("Play")), 0);
}

TEST_F(ButtonAnimateTest, PulseSwingsBetweenOneAndTheCustomScaleForEver) {
    load(true, "PingPong");
    stepSeconds(0.47, kDt);  // entrance over
    std::vector<double> peaks, troughs;
    float prev = scale(), prevDelta = 0;
    float lo = 10, hi = 0;
    for (int i = 0; i < int(6 / kDt); ++i) {
        stepFrames(1, kDt);
        const float s = scale(), d = s - prev;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        if (prevDelta > 0 && d <= 0) peaks.push_back(engine().time().unscaledTime);
        if (prevDelta < 0 && d >= 0) troughs.push_back(engine().time().unscaledTime);
        prev = s;
        if (d != 0) prevDelta = d;
    }
    EXPECT_GE(lo, 1 - 1e-4);
    EXPECT_NEAR(hi, 1.1, 1e-3);
    ASSERT_GE(peaks.size(), 5u);
    ASSERT_GE(troughs.size(), 5u);
    // Up in 0.5 s, down in 0.5 s: one swing a second.
    for (size_t i = 1; i < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i] - peaks[i - 1], 1.0, 2 * kDt);
    EXPECT_NEAR(troughs[0] - peaks[0], 0.5, 2 * kDt);
    EXPECT_EQ(eng::Tween::count(*find("Play")), 1);
}

TEST_F(ButtonAnimateTest, FlagCountsWhenTheEntranceStartsAndNothingIsCancelled) {
    auto& b = load(false);
    stepFrames(1, kDt);
    b.CustomAnimation = true;  // too late for this entrance
    stepSeconds(1, kDt);
    EXPECT_EQ(scale(), 1);
    EXPECT_EQ(eng::Tween::count(b.gameObject()), 0);
    b.Animate();  // now it counts
    EXPECT_EQ(scale(), 0);
    stepSeconds(0.6, kDt);
    EXPECT_GT(scale(), 1);
    // A new entrance while pulsing starts from zero beside the pulse, which goes on.
    b.Animate();
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(eng::Tween::count(b.gameObject()), 2);
}

TEST_F(ButtonAnimateTest, PulseEndsWithTheButton) {
    load(true, "Restart");
    stepSeconds(1, kDt);
    EXPECT_EQ(eng::Tween::count(*find("Play")), 1);
    auto* tweens = eng::TweenSystem::of(engine());
    ASSERT_NE(tweens, nullptr);
    ASSERT_EQ(tweens->activeCount(), 1u) << "only the pulse runs (Other's entrance is over)";
    engine().destroy(find("Play"));
    stepSeconds(1, kDt);
    EXPECT_EQ(engine().find("Play"), nullptr);
    EXPECT_EQ(tweens->activeCount(), 0u) << "the endless pulse ended with its button";
}

}  // namespace
