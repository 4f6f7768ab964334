/*
 * Drives the engine's input state with scripted events and checks what the static Input queries
 * answer. The tests queue events through a ScriptedInput, run frames of 0.1 s with step(), and
 * then read axes, buttons, touches or tilt, because queued events count only once a frame has run.
 * Edges and deltas last a single frame, so each extra step() changes what the next check may
 * expect. Further tests cover the JSON form of events, the default bindings, and an override file
 * that takes effect when the engine restarts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "support/engine_fixture.h"

namespace {

using eng::Input;
using eng::Key;
using eng::PadAxis;
using eng::PadButton;
using eng::TouchPhase;

class InputTest : public test::EngineFixture {
  protected:
    // Returns a new handle on each call. What it pressed stays pressed after the handle is gone,
    // so one call may press a key and a later one release it.
    eng::ScriptedInput script() { return eng::ScriptedInput(engine()); }
    Input& input() { return *Input::of(engine()); }
    // Frames of exactly 0.1 s make the smoothing arithmetic readable.
    void step(int frames = 1) { stepFrames(frames, 0.1); }
};

// ---- named axes: smoothing, snapping, raw ---------------------------------------------------

TEST_F(InputTest, KeyAxisRisesAtSensitivityAndFallsAtGravity) {
    // "Vertical": sensitivity 3, gravity 3 per second; frames of 0.1 s.
    script().keyDown(Key::W);
    // 3 per second over 0.1 s moves the axis by 0.3 a frame, while the raw value is at its target
    // at once.
    step();
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.3f, 1e-5);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.f);
    // Two more frames add 0.6 to the 0.3 already there.
    step(2);
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.9f, 1e-5);
    // A fourth step of 0.3 would give 1.2, so the value stops at the target of 1 and can be
    // compared exactly.
    step();
    EXPECT_EQ(Input::getAxis("Vertical"), 1.f) << "clamped at the target";
    script().keyUp(Key::W);
    // Gravity takes 3 × 0.1 = 0.3 off the full 1. The raw axis has no such tail and is 0 in the
    // first frame after the release.
    step();
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.7f, 1e-5);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.f);
}

TEST_F(InputTest, SnapJumpsToZeroWhenReversing) {
    script().keyDown(Key::D);
    step(3);
    ASSERT_NEAR(Input::getAxis("Horizontal"), 0.9f, 1e-5);
    // Release and opposite press are queued for the same frame, so the target goes from 1 straight
    // to -1 with no idle frame between them.
    script().keyUp(Key::D).keyDown(Key::A);
    step();
    // Snap: from 0, not from 0.9 (which would read 0.6).
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5);
}

TEST_F(InputTest, BothSidesHeldCancel) {
    // The two keys pull the same axis by +1 and -1. Their sum of 0 is the target, so the smoothed
    // value never leaves 0 either.
    script().keyDown(Key::Up).keyDown(Key::Down);
    step();
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.f);
}

TEST_F(InputTest, SmoothingRunsOnRealTimeWhilePaused) {
    // At time scale 0 a frame lasts no scaled time. Smoothing that used scaled time would leave
    // the axis at 0 instead of 0.3.
    engine().setTimeScale(0);
    script().keyDown(Key::W);
    step();
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.3f, 1e-5);
}

TEST_F(InputTest, UnknownNameWarnsOnceAndReadsZero) {
    // The same unknown name is asked for as an axis and as a button, yet the log holds one
    // warning: both queries share the record of names already reported.
    EXPECT_EQ(Input::getAxis("Throttle"), 0.f);
    EXPECT_FALSE(Input::getButtonDown("Throttle"));
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "\"Throttle\""), 1);
}

// ---- buttons: went down / went up on exactly one frame -----------------------------------------

TEST_F(InputTest, ButtonDownAndUpLastExactlyOneFrame) {
    script().keyDown(Key::Escape);
    step();
    EXPECT_TRUE(Input::getButtonDown("Escape"));
    EXPECT_TRUE(Input::getButton("Escape"));
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    // Nothing new is queued, so the down edge ends while the held state goes on.
    step();
    EXPECT_FALSE(Input::getButtonDown("Escape"));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::getButton("Escape"));
    script().keyUp(Key::Escape);
    step();
    EXPECT_TRUE(Input::getButtonUp("Escape"));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    EXPECT_FALSE(Input::getButton("Escape"));
    step();
    EXPECT_FALSE(Input::getButtonUp("Escape"));
}

TEST_F(InputTest, PressAndReleaseInsideOneFrameIsNotLost) {
    // Both events reach the same frame. Looking only at the state after the last event would show
    // a released key and lose the press, so both edges must be kept although the button is not
    // held at the end.
    script().keyDown(Key::H).keyUp(Key::H);
    step();
    EXPECT_TRUE(Input::getButtonDown("Horn"));
    EXPECT_TRUE(Input::getButtonUp("Horn"));
    EXPECT_FALSE(Input::getButton("Horn"));
    step();
    EXPECT_FALSE(Input::getButtonDown("Horn"));
    EXPECT_FALSE(Input::getButtonUp("Horn"));
}

TEST_F(InputTest, AlternativeKeyHeldKeepsTheButtonDown) {
    // "Escape" is bound to escape and p: releasing one while the other is held is no "up".
    script().keyDown(Key::Escape);
    step();
    // The button is already held through the first key, so a second bound key makes no new down
    // edge.
    script().keyDown(Key::P);
    step();
    EXPECT_FALSE(Input::getButtonDown("Escape"));
    // P is still down here and goes on holding the button.
    script().keyUp(Key::Escape);
    step();
    EXPECT_FALSE(Input::getButtonUp("Escape"));
    EXPECT_TRUE(Input::getButton("Escape"));
}

TEST_F(InputTest, ScriptedNamedButtonAndScheduledFrame) {
    // Three frames ahead: if the count is 10 now, next is 13, the two steps run frames 11 and 12,
    // and the third step runs frame 13.
    const uint64_t next = engine().time().frameCount + 3;
    // at() sets the frame for the calls chained after it. The button is pressed by its name,
    // without going through a key.
    script().at(next).buttonDown("Nitrous").at(next + 1).buttonUp("Nitrous");
    step(2);
    EXPECT_FALSE(Input::getButton("Nitrous"));
    step();
    EXPECT_EQ(engine().time().frameCount, next);
    EXPECT_TRUE(Input::getButtonDown("Nitrous"));
    step();
    EXPECT_TRUE(Input::getButtonUp("Nitrous"));
}

// ---- game pad -----------------------------------------------------------------------------------

struct PadCase {
    // Names the case in the failure trace, since the cases share one loop.
    const char* what;
    PadAxis axis;
    float value;
    // The named axis that the pad axis should drive, read both smoothed and raw.
    const char* name;
    float expected;
};

TEST_F(InputTest, PadAxesMapThroughTheBindings) {
    // Triggers are throttle (+) and brake (−); the left stick steers; a dead zone of 0.19
    // is cut and the rest rescaled so the value starts at 0.
    const PadCase cases[] = {
        {"right trigger is throttle", PadAxis::RightTrigger, 1.0f, "Vertical", 1.0f},
        {"left trigger is brake", PadAxis::LeftTrigger, 1.0f, "Vertical", -1.0f},
        {"half stick right", PadAxis::LeftX, 0.595f, "Horizontal", 0.5f},
        {"stick inside the dead zone", PadAxis::LeftX, 0.15f, "Horizontal", 0.0f},
        {"full stick left", PadAxis::LeftX, -1.0f, "Horizontal", -1.0f},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.what);
        script().padAxis(c.axis, c.value);
        step();
        EXPECT_NEAR(Input::getAxis(c.name), c.expected, 1e-4);
        EXPECT_NEAR(Input::getAxisRaw(c.name), c.expected, 1e-4) << "analog axes are not smoothed";
        // The axis is put back before the next case because both triggers drive "Vertical" and a
        // leftover value would mix into the next result. Reading exactly 0 one frame later also
        // shows that gravity does not apply to analog input.
        script().padAxis(c.axis, 0);
        step();
        EXPECT_EQ(Input::getAxis(c.name), 0.f);
    }
}

TEST_F(InputTest, PadButtonsPressNamedButtons) {
    script().padButtonDown(PadButton::A);
    step();
    EXPECT_TRUE(Input::getButtonDown("Handbrake"));
    // One button goes up and another goes down in the same frame, and each edge must reach its own
    // named button.
    script().padButtonUp(PadButton::A).padButtonDown(PadButton::Start);
    step();
    EXPECT_TRUE(Input::getButtonUp("Handbrake"));
    EXPECT_TRUE(Input::getButtonDown("Escape"));
}

TEST_F(InputTest, FocusLossReleasesEverything) {
    // Holds one key, one pad button and one pad axis, so that the loss of focus is checked against
    // each kind of held input.
    script().keyDown(Key::W).padButtonDown(PadButton::A).padAxis(PadAxis::RightTrigger, 1);
    step();
    eng::InputEvent lost;
    lost.type = eng::InputEvent::Type::FocusLost;
    // No release is scripted, so only the focus event can clear the held state.
    script().event(lost);
    step();
    EXPECT_FALSE(Input::getKey(Key::W));
    EXPECT_FALSE(Input::getButton("Handbrake"));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.f);
}

// ---- mouse
// ---------------------------------------------------------------------------------------

TEST_F(InputTest, MouseAxesAreThisFramesMovementAndWheel) {
    // Sets a known starting point. The next frame's movement is then 130 - 100 = 30 and 40 - 50 =
    // -10, which the factor 0.1 turns into 3 and -1.
    script().mouseMove({100, 50});
    step();
    script().mouseMove({130, 40}).scroll(2);
    step();
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(130, 40));
    EXPECT_NEAR(Input::getAxis("Mouse X"), 3.0f, 1e-5);   // 30 px × 0.1
    EXPECT_NEAR(Input::getAxis("Mouse Y"), -1.0f, 1e-5);  // y up: moving down is negative
    EXPECT_NEAR(Input::getAxis("Mouse ScrollWheel"), 0.2f, 1e-5);
    // Movement and wheel belong to one frame and drop to 0 when no event arrives, with no
    // smoothing tail.
    step();
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.f);
}

TEST_F(InputTest, MouseButtonsAndPointers) {
    script().mouseMove({10, 20}).mouseButtonDown(0);
    step();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getMouseButton(1));
    script().touchBegin(0, {300, 400});
    step();
    // Mouse and touches come in one list with the mouse first. The size is asserted before
    // indexing, so a short list ends the test instead of being read past its end.
    auto p = Input::pointers();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].isMouse);
    EXPECT_TRUE(p[0].held);
    // The mouse button went down a frame earlier, so it is held but has no edge now, unlike the
    // new touch.
    EXPECT_FALSE(p[0].wentDown);
    EXPECT_FALSE(p[1].isMouse);
    EXPECT_EQ(p[1].id, 0);
    EXPECT_TRUE(p[1].wentDown);
    EXPECT_EQ(p[1].position, eng::Vec2(300, 400));
}

// ---- touches
// -------------------------------------------------------------------------------------

TEST_F(InputTest, TouchGoesThroughItsPhases) {
    script().touchBegin(0, {100, 100});
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    // The delta is taken from the previous position: 110 - 100 = 10 and 95 - 100 = -5.
    script().touchMove(0, {110, 95});
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, eng::Vec2(10, -5));
    EXPECT_NEAR(Input::getTouch(0).deltaTime, 0.2f, 1e-5)
        << "since the last change, two frames ago";
    script().touchEnd(0);
    step();
    // An ended touch stays listed for one frame so that readers can see its end. touchEnd() gives
    // no position, so the last known one is kept.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, eng::Vec2(110, 95));
    step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapInsideOneFrameIsReportedBeganThenEnded) {
    // A touch has one phase per frame, so the end that arrives together with the beginning is held
    // back until the next frame. The finger's id is 3 but it is read at index 0: getTouch() takes
    // a list index, not a finger id.
    script().touchBegin(3, {5, 5}).touchEnd(3);
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TwoFingersAreSeparate) {
    script().touchBegin(0, {10, 10}).touchBegin(1, {500, 10});
    step();
    script().touchMove(1, {520, 10});
    step();
    ASSERT_EQ(Input::touchCount(), 2);
    // A finger without an event of its own is Stationary, even in a frame where another finger
    // moves.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(5).fingerId, 0) << "out of range reads a default touch";
}

// ---- tilt
// ----------------------------------------------------------------------------------------

TEST_F(InputTest, TiltFromScriptAndEmulationInTouchMode) {
    EXPECT_EQ(Input::acceleration(), eng::Vec3(0, 0, -1)) << "lying flat";
    script().tilt({0.5f, 0, -0.8f});
    step();
    // The scripted vector is reported as given and is not normalised; its length is about 0.94.
    EXPECT_EQ(Input::acceleration(), eng::Vec3(0.5f, 0, -0.8f));

    restart({"--touch"});
    eng::ScriptedInput(engine()).keyDown(Key::Right);
    // Two frames at 0.3 each bring the axis to 0.6. With z at -0.8 the vector keeps length 1,
    // since 0.36 + 0.64 = 1.
    step(2);
    EXPECT_NEAR(Input::acceleration().x, 0.6f, 1e-5) << "follows the Horizontal axis";
    EXPECT_NEAR(Input::acceleration().z, -0.8f, 1e-5);
}

// ---- recording and events
// ---------------------------------------------------------------------------

TEST_F(InputTest, RecorderSeesEveryEventWithItsFrame) {
    std::vector<std::pair<uint64_t, eng::Json>> seen;
    // Events are kept as JSON together with their frame number, so they can be compared after the
    // callback has returned.
    input().setRecorder(
        [&](uint64_t f, const eng::InputEvent& e) { seen.emplace_back(f, e.toJson()); });
    script().keyDown(Key::W);
    step();
    script().touchBegin(0, {1, 2});
    step();
    ASSERT_EQ(seen.size(), 2u);
    // The two events were queued on either side of one step, so their frame numbers differ by
    // exactly one.
    EXPECT_EQ(seen[0].first + 1, seen[1].first);
    EXPECT_EQ(seen[1].second["t"], "TouchBegin");
}

// Needs no engine. Events are compared through their JSON, so writing, reading and writing again
// must give the same document.
TEST(InputEventJson, RoundTripsAndRejectsMalformed) {
    const eng::InputEvent events[] = {
        eng::InputEvent::key(Key::Space, true),
        eng::InputEvent::mouseMove({1, 2}, {3, 4}),
        eng::InputEvent::padAxis(PadAxis::LeftTrigger, -0.5f),
        eng::InputEvent::touch(eng::InputEvent::Type::TouchMove, 2, {7, 8}),
        eng::InputEvent::tilt({0.1f, 0.2f, -0.9f}),
        eng::InputEvent::axisRaw("Vertical", 0.25f),
    };
    for (const auto& e : events) {
        std::string err;
        auto back = eng::InputEvent::fromJson(e.toJson(), err);
        ASSERT_TRUE(back) << err;
        EXPECT_EQ(back->toJson(), e.toJson());
    }
    // In order: no type, an unknown type, a key code out of range, a position with one coordinate,
    // and text where a number belongs. Each must give no event and also leave a reason in err.
    const char* bad[] = {R"({})", R"({"t": "Teleport"})", R"({"t": "KeyDown", "code": 9999})",
                         R"({"t": "MouseMove", "pos": [1]})",
                         R"({"t": "PadAxis", "code": 1, "amount": "x"})"};
    for (const char* b : bad) {
        std::string err;
        EXPECT_FALSE(eng::InputEvent::fromJson(test::json(b), err)) << b;
        EXPECT_FALSE(err.empty());
    }
}

// ---- bindings files
// ---------------------------------------------------------------------------------

TEST_F(InputTest, EveryNameTheGameReadsHasADefaultBinding) {
    // These names are looked up as strings, so a renamed binding would not fail to compile; this
    // list catches it.
    for (const char* n : {"Vertical", "Horizontal", "Handbrake", "Nitrous", "Escape", "Light",
                          "HighBeemFlash", "Horn", "Engine", "ShuffleMusic", "PausePlayMusic",
                          "NextSong", "PreviousSong", "Mouse X", "Mouse Y", "Mouse ScrollWheel"})
        EXPECT_TRUE(input().hasAxis(n)) << n;
}

class InputOverrideTest : public InputTest {
  protected:
    // The file has to be complete before the restart that reads it. The stream is a temporary, so
    // it is flushed and closed at the end of its statement.
    void writeOverride(const std::string& text) {
        std::filesystem::create_directories(dataDir() / "config");
        std::ofstream(dataDir() / "config" / "input.json") << text;
        restart();
    }
};

TEST_F(InputOverrideTest, OverrideRebindsAndAdds) {
    writeOverride(
        R"({"axes": [{"name": "Horn", "positive": ["j"]}, {"name": "Photo", "positive": ["f12"]}]})");
    eng::ScriptedInput(engine()).keyDown(Key::J).keyDown(Key::F12);
    step();
    EXPECT_TRUE(Input::getButtonDown("Horn"));
    EXPECT_TRUE(Input::getButtonDown("Photo"));
    // J goes up and H goes down in one frame. If the override were merged with the shipped entry,
    // H would now hold the horn.
    eng::ScriptedInput(engine()).keyUp(Key::J).keyDown(Key::H);
    step();
    EXPECT_FALSE(Input::getButton("Horn")) << "the override replaces the whole entry";
}

TEST_F(InputOverrideTest, MalformedOverrideIsReportedAndIgnored) {
    const char* bad[] = {
        R"({"axes": [ {"name": "Horn", "positive": ["j"]} )",                   // not JSON
        R"({"axes": [{"name": "Horn", "positive": ["nosuchkey"]}]})",           // unknown key
        R"({"axes": [{"name": "Horn", "positive": ["j"], "sensitivty": 3}]})",  // unknown field
        R"({"axes": [{"name": "Horn", "dead": 1.5}]})",                         // out of range
        R"({"bindings": []})",                                                  // wrong shape
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Cleared before the restart, so an error logged for an earlier text cannot satisfy this
        // round's check.
        logs().clear();
        writeOverride(text);
        EXPECT_GE(logs().count(eng::log::Level::Error, "is ignored"), 1);
        // H works only if the bad file changed nothing. Several of the texts bind the horn to J,
        // and applying such an entry in part would replace H.
        eng::ScriptedInput(engine()).keyDown(Key::H);
        step();
        EXPECT_TRUE(Input::getButtonDown("Horn")) << "the shipped binding stays";
    }
}

}  // namespace
