/*
 * Plays small clips on one card and reads the result where it lands: in the transforms and the
 * material of the card's children. Each test starts from a freshly loaded scene in its default
 * state, picks a state by name and moves the clock by a known time, so the expected pose can be
 * worked out from the keys. The last test loads broken scenes of its own and looks at the error
 * count and the log.
 */
#include "platform/render/animator.h"

#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

using eng::Animator;

// A card that pops in, then idles; a looping pulse; the Spin clip from assets/.
const char* kScene = R"({"objects": [{"name": "Card",
  "components": [{"type": "Animator", "defaultState": "Start", "states": [
    {"name": "Start", "clip": {"length": 1, "tracks": [{"property": "scale", "keys": [[0, 1, 1, 1]]}]}},
    {"name": "Notification", "next": "Idle", "clip": {"length": 0.5, "tracks": [
        {"path": "Icon", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 10, 0]]},
        {"path": "Icon", "property": "opacity", "keys": [[0, 0], [0.5, 1]]}]}},
    {"name": "Idle", "clip": {"length": 1, "loop": true, "tracks": [
        {"path": "Icon", "property": "scale", "keys": [[0, 1, 1, 1], [0.5, 2, 2, 2], [1, 1, 1, 1]]}]}},
    {"name": "Spin", "clip": "animations/Spin"}]}],
  "children": [{"name": "Icon", "components": [{"type": "MeshRenderer", "mesh": {"kind": "box"},
                                                 "material": {"color": [1, 1, 1, 1]}}]},
               {"name": "Blades"}]}]})";

class AnimatorTest : public test::EngineFixture {
  protected:
    // The fixture's own set-up comes first, because loading and finding go through it. A scene
    // error is fatal here, so no test body runs with null pointers. Both pointers belong to this
    // scene and must be fetched again if a test loads another.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
        animator = find("Card")->getComponent<Animator>();
        icon = &find("Card/Icon")->transform();
    }
    Animator* animator = nullptr;
    eng::Transform* icon = nullptr;
};

TEST_F(AnimatorTest, EntersTheDefaultStateAndPlaysStatesByName) {
    EXPECT_EQ(animator->currentState(), "Start");
    EXPECT_TRUE(animator->play("Notification"));
    EXPECT_TRUE(animator->isInState("Notification"));
    stepSeconds(0.25);
    // 0.25 s is half of the 0.5 s clip: y is halfway from 0 to 10 and opacity halfway from 0 to 1.
    // The tolerances leave room for a clock that is a frame off.
    EXPECT_NEAR(icon->localPosition().y, 5, 0.25);
    EXPECT_NEAR(find("Card/Icon")->getComponent<eng::MeshRenderer>()->material->color.a, 0.5f,
                0.05f);
}

TEST_F(AnimatorTest, ANonLoopingStateGoesOnToItsNextAndLoopsWrap) {
    animator->play("Notification");
    // The first 0.5 s finish the clip and the other 0.25 s run in the next state, where the scale
    // is halfway from 1 at 0 s to 2 at 0.5 s. That state has no position track, so y keeps the 10
    // it was left with.
    stepSeconds(0.5 + 0.25);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(icon->localPosition().y, 10, 1e-4) << "the finished state leaves its last pose";
    EXPECT_NEAR(icon->localScale().x, 1.5f, 0.1f);
    stepSeconds(1.0);
    EXPECT_NEAR(icon->localScale().x, 1.5f, 0.1f) << "a loop comes round to the same pose";
}

TEST_F(AnimatorTest, PlayingTheCurrentStateRestartsIt) {
    animator->play("Notification");
    stepSeconds(0.3);
    animator->play("Notification");
    // No step lies between the call and these checks: play itself must apply the pose at time 0,
    // taking y back from about 6.
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
    EXPECT_NEAR(icon->localPosition().y, 0, 1e-4);
}

TEST_F(AnimatorTest, UnknownStateWarnsAndKeepsTheCurrentOne) {
    animator->play("Notification");
    EXPECT_FALSE(animator->play("Nope"));
    EXPECT_EQ(animator->currentState(), "Notification");
    EXPECT_TRUE(logs().contains("no state \"Nope\""));
}

TEST_F(AnimatorTest, ClipFromAssetsAndTimeScaleUnlessUnscaled) {
    animator->play("Spin");
    stepSeconds(1);
    EXPECT_NEAR(find("Card/Blades")->transform().localEulerAngles().z, 90, 1);
    // With time stopped the angle holds at 90. The scale stays 0 for the rest of the test, so the
    // further 90 degrees can come only from unscaled time, carrying on from where the clip stood.
    engine().setTimeScale(0);
    stepSeconds(1);
    EXPECT_NEAR(find("Card/Blades")->transform().localEulerAngles().z, 90, 1);
    animator->unscaledTime = true;
    stepSeconds(1);
    EXPECT_NEAR(find("Card/Blades")->transform().localEulerAngles().z, 180, 1);
}

TEST_F(AnimatorTest, MalformedClipsAreReported) {
    // The clip text is pasted into the scene as raw JSON, which is why the asset name in the last
    // case carries its own quotes.
    struct Case {
        const char* clip;
        const char* message;
    } cases[] = {
        {R"({"length": 0})", "length must be above 0"},
        {R"({"tracks": [{"property": "wobble", "keys": []}]})", "no animated property \"wobble\""},
        {R"({"tracks": [{"property": "scale", "keys": [[0, 1]]}]})", "key is [time, 3 value(s)]"},
        {R"({"tracks": [{"property": "opacity", "keys": [[1, 0], [0, 1]]}]})", "in time order"},
        {R"("animations/Missing")", "Missing"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by an earlier one cannot satisfy the check
        // below.
        logs().clear();
        const auto r = loadSceneText(
            std::string(R"({"objects": [{"name": "A", "components": [{"type": "Animator",
            "states": [{"name": "S", "clip": )") +
            c.clip + "}]}]}]}");
        EXPECT_GE(r.errors, 1) << c.clip;
        EXPECT_TRUE(logs().contains(c.message)) << c.clip;
    }
}

}  // namespace
