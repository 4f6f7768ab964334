// Tweens through the engine's frame loop: durations, delays, repeat modes, completion,
// time scale, and the end of a tween with its object.
#include "platform/tween/tween.h"

#include <gmock/gmock.h>

#include "platform/tween/tween_system.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace {

using eng::RepeatMode;
using eng::Tween;
using eng::Vec3;

class TweenTest : public test::EngineFixture {
  protected:
    // A quarter of the 0.2 s that many tweens here last, so one frame gives a quarter of the way
    // and two give half.
    static constexpr double kDt = 0.05;
    void SetUp() override {
        EngineFixture::SetUp();
        obj = &engine().createObject("Thing");
    }
    float sx() const { return obj->transform().localScale().x; }
    void frames(int n) { stepFrames(n, kDt); }
    // Belongs to the engine. After engine().destroy(obj) and a frame the pointer must not be used,
    // so look the object up by name instead.
    eng::GameObject* obj = nullptr;
};

TEST_F(TweenTest, ScalesLinearlyAndCompletesOnceAtTheTarget) {
    obj->transform().setLocalScale(Vec3(0));
    int done = 0;
    Tween::scale(*obj, Vec3(1, 2, 3), 0.4f).setOnComplete([&] { ++done; });
    frames(2);  // 0.1 s
    // 0.1 s of 0.4 s is a quarter of the way from 0, so x is 0.25 and z is 3 × 0.25 = 0.75.
    EXPECT_NEAR(sx(), 0.25f, 1e-5);
    EXPECT_NEAR(obj->transform().localScale().z, 0.75f, 1e-5);
    frames(6);  // past the end
    // Compared exactly: the last step has to land on the target, without overshoot or rounding
    // left over.
    EXPECT_EQ(obj->transform().localScale(), Vec3(1, 2, 3));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::count(*obj), 0);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    Tween::scale(*obj, Vec3(3), 0.2f).setDelay(0.2f);
    frames(2);
    obj->transform().setLocalScale(Vec3(2));  // changed during the delay
    frames(2);                                // the delay is over now; starts from 2
    frames(2);
    // Halfway from 2 to 3. Had the start value been read when the tween was created, the scale
    // would be 2, halfway from 1 to 3.
    EXPECT_NEAR(sx(), 2.5f, 1e-5);
}

TEST_F(TweenTest, RepeatModesAndCounts) {
    struct Case {
        RepeatMode mode;
        int count;
        std::vector<float> expected;  // scale at 0.05 s and every 0.1 s after; 1 → 2 over 0.2 s
        int completions;
    };
    // The count is the total number of passes, and -1 repeats without end, except that Once
    // ignores it. PingPong with 2 goes up and back, so at 0.25 s it is a quarter into the way down
    // (1.75) and it ends at 1, not 2.
    const Case cases[] = {
        {RepeatMode::Once, -1, {1.25f, 1.75f, 2, 2}, 1},
        {RepeatMode::Restart, 2, {1.25f, 1.75f, 1.25f, 1.75f, 2, 2}, 1},
        {RepeatMode::PingPong, 2, {1.25f, 1.75f, 1.75f, 1.25f, 1, 1}, 1},
        {RepeatMode::PingPong, -1, {1.25f, 1.75f, 1.75f, 1.25f, 1.25f, 1.75f, 1.75f, 1.25f}, 0},
        {RepeatMode::Restart, -1, {1.25f, 1.75f, 1.25f, 1.75f, 1.25f}, 0},
    };
    for (const Case& c : cases) {
        obj->transform().setLocalScale(Vec3(1));
        int done = 0;
        auto h = Tween::scale(*obj, Vec3(2), 0.2f)
                     .setRepeat(c.count)
                     .setRepeatMode(c.mode)
                     .setOnComplete([&] { ++done; });
        std::vector<float> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // One frame and then steps of two sample at 0.05, 0.15, 0.25 s and so on. This keeps
            // clear of the multiples of 0.2 s, where a pass ends and rounding could put the value
            // on either side.
            frames(i == 0 ? 1 : 2);
            seen.push_back(sx());
        }
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.expected[i], 1e-4)
                << "mode " << int(c.mode) << " count " << c.count << " step " << i;
        EXPECT_EQ(done, c.completions);
        // The handle runs on exactly in the endless cases, the ones that expect no completion.
        EXPECT_EQ(h.running(), c.completions == 0);
        // An endless tween would otherwise go on writing the scale during the next case.
        h.cancel();
        frames(1);
    }
}

TEST_F(TweenTest, TweenEndsWithItsObjectWithoutCompleting) {
    int done = 0;
    Tween::scale(*obj, Vec3(5), 1).setOnComplete([&] { ++done; });
    Tween::scale(*obj, Vec3(5), 1).setRepeat(-1).setRepeatMode(RepeatMode::PingPong);
    auto* tweens = eng::TweenSystem::of(engine());
    EXPECT_EQ(tweens->activeCount(), 2u);
    frames(3);
    engine().destroy(obj);
    // 40 frames are 2 s, well past the 1 s duration, so a completion that was merely late would
    // show up as well.
    frames(40);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenAndDestroyTheObject) {
    // Both callbacks run while the tween system is at work: the first adds a tween and the second
    // destroys the object whose tween has just ended. The system has to cope with its list
    // changing under it.
    Tween::scale(*obj, Vec3(2), 0.1f).setOnComplete([&] {
        Tween::scale(*obj, Vec3(4), 0.1f).setOnComplete([&] { engine().destroy(obj); });
    });
    frames(2);
    EXPECT_NEAR(sx(), 2, 1e-5);
    // The second tween needs two frames; the third leaves room for its start and for the
    // destruction.
    frames(3);
    EXPECT_EQ(engine().find("Thing"), nullptr);
}

TEST_F(TweenTest, GameTimeStopsWithTheTimeScaleRealTimeDoesNot) {
    auto& other = engine().createObject("Other");
    Tween::scale(*obj, Vec3(2), 0.2f);
    Tween::scale(other, Vec3(2), 0.2f).setUnscaledTime();
    engine().setTimeScale(0);
    frames(2);
    EXPECT_NEAR(sx(), 1, 1e-6);
    // The unscaled tween has had 0.1 s of its 0.2 s, half the way from 1 to 2, while the other has
    // not moved.
    EXPECT_NEAR(other.transform().localScale().x, 1.5f, 1e-5);
}

TEST_F(TweenTest, FadeAndMoveDriveInterfaceProperties) {
    auto& panel = engine().createObject("Panel");
    auto& group = panel.addComponent<eng::CanvasGroup>();
    auto& img = engine().createObject("Img").addComponent<eng::Image>();
    // Only an Image was added, so this relies on the object having a RectTransform along with it.
    auto& rt = *img.gameObject().getComponent<eng::RectTransform>();
    Tween::fade(panel, 0, 0.2f);
    Tween::fade(img.gameObject(), 0.5f, 0.2f);
    Tween::move(img.gameObject(), Vec3(100, -50, 0), 0.2f).setEase(eng::Ease::InQuad);
    frames(2);
    // The same fade call drives the alpha of a CanvasGroup here and the colour alpha of an Image
    // below: halfway from 1 to 0 is 0.5, and from 1 to 0.5 it is 0.75.
    EXPECT_NEAR(group.alpha, 0.5f, 1e-5);
    EXPECT_NEAR(img.color.a, 0.75f, 1e-5);
    EXPECT_NEAR(rt.anchoredPosition.x, 25, 1e-3);  // eased: (0.5)² of the way
    frames(2);
    EXPECT_EQ(rt.anchoredPosition, eng::Vec2(100, -50));
}

TEST_F(TweenTest, EasingCurvesHaveTheirShapes) {
    // Worked by hand from each curve's definition; a quarter and three quarters tell the
    // curves apart where the ends (and a straight line's midpoint) do not.
    struct Curve {
        eng::Ease ease;
        float quarter, threeQuarters;
    };
    const Curve curves[] = {
        {eng::Ease::Linear, 0.25f, 0.75f},
        {eng::Ease::InQuad, 0.0625f, 0.5625f},          // t²
        {eng::Ease::OutQuad, 0.4375f, 0.9375f},         // 1 − (1 − t)²
        {eng::Ease::InOutQuad, 0.125f, 0.875f},         // 2t², then mirrored
        {eng::Ease::InCubic, 0.015625f, 0.421875f},     // t³
        {eng::Ease::OutCubic, 0.578125f, 0.984375f},    // 1 − (1 − t)³
        {eng::Ease::InOutCubic, 0.0625f, 0.9375f},      // 4t³, then mirrored
        {eng::Ease::InSine, 0.0761205f, 0.6173166f},    // 1 − cos(πt/2)
        {eng::Ease::OutSine, 0.3826834f, 0.9238795f},   // sin(πt/2)
        {eng::Ease::InOutSine, 0.1464466f, 0.8535534f}, // (1 − cos πt) / 2
        {eng::Ease::OutBack, 0.8174097f, 1.0641366f},   // overshoots before it settles
    };
    for (const Curve& c : curves) {
        EXPECT_NEAR(eng::evaluateEase(c.ease, 0), 0, 1e-6) << int(c.ease);
        EXPECT_NEAR(eng::evaluateEase(c.ease, 1), 1, 1e-6) << int(c.ease);
        EXPECT_NEAR(eng::evaluateEase(c.ease, 0.25f), c.quarter, 1e-5) << int(c.ease);
        // OutBack expects 1.064 here, so results must not be clamped to the range 0 to 1.
        EXPECT_NEAR(eng::evaluateEase(c.ease, 0.75f), c.threeQuarters, 1e-5) << int(c.ease);
    }
}

TEST_F(TweenTest, ValueFromStartOrderAndCancelAll) {
    // A value tween feeds its setter from `from`; setFrom replaces a scale's start value.
    std::vector<float> seen;
    Tween::value(*obj, 10, 20, 0.2f, [&](float v) { seen.push_back(v); });
    obj->transform().setLocalScale(Vec3(5));
    Tween::scale(*obj, Vec3(3), 0.2f).setFrom(Vec3(1));
    frames(1);
    // Exactly one call after one frame: the setter is not called when the tween is created.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 12.5f, 1e-4) << "a quarter of the way from 10 to 20";
    EXPECT_NEAR(sx(), 1.5f, 1e-4) << "from the set start 1, not the scale 5";
    frames(3);
    EXPECT_NEAR(seen.back(), 20, 1e-4);
    EXPECT_NEAR(sx(), 3, 1e-4);

    // Tweens of one property in one frame apply in the order they were started: the later
    // one's value stands.
    Tween::scale(*obj, Vec3(8), 0.2f).setFrom(Vec3(4));
    // After one frame the earlier tween gives 4 + 4 × 0.25 = 5 and this one 2 × 0.25 = 0.5, so the
    // value tells which was applied last.
    Tween::scale(*obj, Vec3(2), 0.2f).setFrom(Vec3(0));
    frames(1);
    EXPECT_NEAR(sx(), 0.5f, 1e-4);

    // cancelAll ends every tween of the object, nothing of another's, and calls no completion.
    eng::GameObject& other = engine().createObject("Other");
    bool completed = false;
    Tween::scale(other, Vec3(2), 0.2f);
    Tween::move(*obj, Vec3(1, 0, 0), 0.2f).setOnComplete([&] { completed = true; });
    // The two scale tweens are still running beside the move, which makes three.
    EXPECT_EQ(Tween::count(*obj), 3);
    Tween::cancelAll(*obj);
    EXPECT_EQ(Tween::count(*obj), 0);
    EXPECT_EQ(Tween::count(other), 1);
    const float frozen = sx();
    // 0.3 s is longer than any of the cancelled tweens had left, so one that was still alive would
    // have moved the scale or completed.
    frames(6);
    EXPECT_EQ(sx(), frozen);
    EXPECT_FALSE(completed);
    EXPECT_NEAR(other.transform().localScale().x, 2, 1e-4);
}

TEST_F(TweenTest, ZeroOrBadDurationsFinishAtOnce) {
    int done = 0;
    // An endless restart of a pass that takes no time would never get anywhere, so a zero duration
    // has to override the repeat: it sets the target, completes once and ends.
    Tween::scale(*obj, Vec3(3), 0)
        .setRepeat(-1)
        .setRepeatMode(RepeatMode::Restart)
        .setOnComplete([&] { ++done; });
    // NAN fails every comparison with the elapsed time, so a plain test for the end would never
    // succeed; it has to finish like a zero duration.
    Tween::scale(*obj, Vec3(3), NAN);
    frames(1);
    EXPECT_EQ(sx(), 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::count(*obj), 0);
}

}  // namespace
