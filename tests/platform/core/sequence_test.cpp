// Timed sequences: game-time and real-time waits under different time scales, next-frame
// waits, children, stopping, and ending with their object.
#include <gmock/gmock.h>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

namespace {

class Ticker : public eng::Component {
  public:
    // The one record the tests read. Labels are compared in order or counted, and the number is
    // read only for the wait tests.
    std::vector<std::pair<std::string, double>> marks;  // (label, real time at the mark)

    // The clock is read after the wait resumes, so a mark holds the real time of the frame that
    // ended the wait, even though the wait itself counts game time.
    eng::Sequence gameWaits(double each, int count) {
        for (int i = 0; i < count; ++i) {
            co_await eng::waitSeconds(each);
            marks.emplace_back("game", engine().time().unscaledTime);
        }
    }
    eng::Sequence realWaits(double each, int count) {
        for (int i = 0; i < count; ++i) {
            co_await eng::waitRealSeconds(each);
            marks.emplace_back("real", engine().time().unscaledTime);
        }
    }
    eng::Sequence frames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await eng::nextFrame();
            // Here the number is a frame count rather than a time.
            marks.emplace_back("frame", double(engine().time().frameCount));
        }
    }
    eng::Sequence parent() {
        marks.emplace_back("parent-begin", 0);
        // Awaiting another sequence runs it as a child: the parent goes on only after both frame
        // waits of the child are done.
        co_await frames(2);
        marks.emplace_back("parent-end", double(engine().time().frameCount));
    }
};

struct ScaleCase {
    float timeScale;
    int gameMarksAfterOneSecond;  // waits of 0.25 s game time within 1 s of real time
    int realMarksAfterOneSecond;  // waits of 0.25 s real time
};

class Sequences : public test::EngineFixture, public ::testing::WithParamInterface<ScaleCase> {
  protected:
    // Creates the object on first use and hands back the same component afterwards. The pointer is
    // not reset when the object is destroyed, so a test must not call this after the destruction.
    Ticker& ticker() {
        if (!ticker_) ticker_ = &engine().createObject("T").addComponent<Ticker>();
        return *ticker_;
    }
    int count(const std::string& label) {
        int n = 0;
        for (auto& m : ticker().marks)
            n += m.first == label;
        return n;
    }
    Ticker* ticker_ = nullptr;
};

TEST_P(Sequences, GameWaitsFollowTheTimeScaleRealWaitsDoNot) {
    const ScaleCase c = GetParam();
    engine().setTimeScale(c.timeScale);
    // Both sequences run side by side on one component. Their 100 waits are far more than one
    // second can hold, so the time and not the count limits the marks.
    ticker().startSequence(ticker().gameWaits(0.25, 100));
    ticker().startSequence(ticker().realWaits(0.25, 100));
    stepFrames(100, 0.01);  // exactly one second of real time
    EXPECT_EQ(count("game"), c.gameMarksAfterOneSecond);
    EXPECT_EQ(count("real"), c.realMarksAfterOneSecond);
}

// At scale 0.5 each 10 ms frame adds 5 ms of game time, so a 0.25 s wait takes 50 frames and two
// fit into 100. At scale 0 game time stands still and no game wait ends, while real waits still
// end every 25 frames.
INSTANTIATE_TEST_SUITE_P(TimeScales, Sequences,
                         ::testing::Values(ScaleCase{1.0f, 4, 4}, ScaleCase{0.5f, 2, 4},
                                           ScaleCase{0.0f, 0, 4}));

TEST_F(Sequences, AWaitEndsOnTheFirstFrameAtOrPastItsTime) {
    ticker().startSequence(ticker().realWaits(0.115, 3));
    stepFrames(40, 0.01);
    ASSERT_EQ(count("real"), 3);
    // 0.115 s waits resume at 0.12, 0.24, 0.36 with 10 ms frames (each wait starts when
    // the previous one resumed).
    EXPECT_NEAR(ticker().marks[0].second, 0.12, 1e-9);
    EXPECT_NEAR(ticker().marks[1].second, 0.24, 1e-9);
    EXPECT_NEAR(ticker().marks[2].second, 0.36, 1e-9);
}

TEST_F(Sequences, NextFrameAndChildSequences) {
    ticker().startSequence(ticker().parent());
    EXPECT_EQ(ticker().marks.size(), 1u) << "a sequence runs at once up to its first wait";
    stepFrames(4);
    std::vector<std::string> labels;
    for (auto& m : ticker().marks)
        labels.push_back(m.first);
    EXPECT_THAT(labels, ::testing::ElementsAre("parent-begin", "frame", "frame", "parent-end"));
}

TEST_F(Sequences, DeactivationAndDestructionEndSequencesDisablingDoesNot) {
    // With 10 ms frames a 0.1 s wait ends every tenth frame, so each block of 20 frames adds two
    // marks while the sequence lives.
    auto h = ticker().startSequence(ticker().realWaits(0.1, 1000));
    stepFrames(20, 0.01);
    EXPECT_EQ(count("real"), 2);
    ticker().setEnabled(false);
    stepFrames(20, 0.01);
    EXPECT_EQ(count("real"), 4) << "disabling the component alone keeps its sequences";
    EXPECT_TRUE(h.running());
    ticker().gameObject().setActive(false);
    // No frame is stepped in between: deactivating the object ends the sequence at once.
    EXPECT_FALSE(h.running());
    ticker().gameObject().setActive(true);
    stepFrames(20, 0.01);
    EXPECT_EQ(count("real"), 4) << "reactivation does not revive a sequence";

    auto h2 = ticker().startSequence(ticker().realWaits(0.1, 1000));
    EXPECT_TRUE(h2.running());
    engine().destroy(&ticker().gameObject());
    // After a destroy one frame is stepped before the handle and the engine's count are checked.
    stepFrames(1);
    EXPECT_FALSE(h2.running());
    EXPECT_EQ(engine().runningSequenceCount(), 0u);
}

TEST_F(Sequences, StopThroughTheHandleAndFromInsideTheBody) {
    auto h = ticker().startSequence(ticker().frames(100));
    stepFrames(3);
    h.stop();
    stepFrames(3);
    EXPECT_EQ(count("frame"), 3);

    class SelfStopper : public eng::Component {
      public:
        eng::SequenceHandle handle;
        int after = 0;
        eng::Sequence body() {
            co_await eng::nextFrame();
            handle.stop();  // stopping itself while running must be safe
            co_await eng::nextFrame();
            ++after;
        }
    };
    auto& s = engine().createObject("S").addComponent<SelfStopper>();
    // The body runs up to its first wait inside startSequence, before the handle is assigned. That
    // first wait is what makes the handle valid by the time the body calls stop on it.
    s.handle = s.startSequence(s.body());
    stepFrames(3);
    // The stop takes hold at the next wait, which never resumes, so the increment is not reached.
    EXPECT_EQ(s.after, 0);
    EXPECT_FALSE(s.handle.running());
}

TEST_F(Sequences, ASequenceOnAnInactiveObjectDoesNotRun) {
    ticker().gameObject().setActive(false);
    auto h = ticker().startSequence(ticker().frames(3));
    EXPECT_FALSE(h.running());
    // The frames are needed because this body leaves marks only after a wait; an empty list before
    // stepping would prove nothing.
    stepFrames(5);
    EXPECT_TRUE(ticker().marks.empty());
}

}  // namespace
