// Stunts with the real hatchback on TestTrack: the big ramp gives air time, the kicker rolls
// the car far enough on the throttle for a back flip, and the cards and captions show.
#include <gtest/gtest.h>

#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"
#include "progression/stunt_caption.h"
#include "progression/stunts_manager.h"
#include "support/engine_fixture.h"
#include "vehicle/car_system.h"

namespace {

// The raw pointers belong to the loaded scene and are fetched again for each test, since every
// test gets its own engine.
class TestTrackStunts : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadAssetScene("TestTrack");
        player = find("Player");
        car = player->getComponent<game::CarSystem>();
        body = player->getComponent<eng::Rigidbody>();
        stunts = player->getComponent<game::StuntsManager>();
        // Stands in for the player's controls: an axis value set on it stays until it is changed,
        // so one setAxisRaw call holds the throttle down for the rest of a test.
        input = std::make_unique<eng::ScriptedInput>(engine());
        ASSERT_TRUE(car && body && stunts);
    }
    // Both velocities are cleared so that earlier motion does not carry over to the new place. The
    // second of stepping, 50 frames of 0.02 s, lets the car drop the last bit onto its wheels;
    // callers press the throttle only afterwards, so each run starts from rest.
    void placeAt(eng::Vec3 at) {
        player->transform().setPositionAndRotation(at, eng::identityQuat());
        body->setVelocity(eng::Vec3(0));
        body->setAngularVelocity(eng::Vec3(0));
        stepSeconds(1, 0.02);
    }
    // The caption with its reward line, "Back flip / +10 coins  +5 XP".
    std::string caption() {
        auto* c = find("DrivingHud/Stunt Caption")->getComponent<game::StuntCaption>();
        eng::GameObject& l = c->Caption->gameObject();
        // An inactive text object counts as no caption, so text left over from an earlier stunt is
        // not mistaken for a new one.
        if (!l.activeSelf()) return "";
        return c->Caption->text + (c->Reward ? " / " + c->Reward->text : "");
    }
    // Every wheel must touch and the car's up axis must stay within about 26 degrees of vertical
    // (cos 26° ≈ 0.9), so a car lying on its roof or side fails.
    bool onItsWheels() {
        for (auto& w : car->Wheels)
            if (!w->isGrounded()) return false;
        return player->transform().up().y > 0.9f;
    }
    eng::GameObject* player = nullptr;
    game::CarSystem* car = nullptr;
    eng::Rigidbody* body = nullptr;
    game::StuntsManager* stunts = nullptr;
    std::unique_ptr<eng::ScriptedInput> input;
};

TEST_F(TestTrackStunts, TheBigRampGivesAirTimeAndItsCard) {
    placeAt({-44.5f, 0.3f, 190});
    input->setAxisRaw("Vertical", 1);
    bool sawCaption = false, sawCard = false;
    // Up to 8 s of driving. The caption and the card may come and go in that time, so each flag
    // latches with |= on any frame that shows it.
    for (int i = 0; i < 400; ++i) {
        stepFrames(1, 0.02);
        sawCaption |= caption().rfind("Air time", 0) == 0;
        sawCard |= find("DrivingHud/Achievement Card")->getComponent<eng::Animator>()->currentState() ==
                   "AchievementAppear";
    }
    EXPECT_GE(stunts->TotalAirTimeScore, 1);
    EXPECT_GE(stunts->Coins, stunts->TotalAirTimeScore);
    EXPECT_EQ(game::Preferences::get(game::keys::pref::TotalAirTimeScore, -1),
              stunts->TotalAirTimeScore);
    EXPECT_TRUE(sawCaption);
    EXPECT_TRUE(sawCard);
}

TEST_F(TestTrackStunts, TheKickerRollsTheHatchbackIntoABackFlip) {
    placeAt({-35.2f, 0.3f, 40});
    input->setAxisRaw("Vertical", 1);
    bool sawCaption = false;
    // Stops on the frame that counts the flip, or after 10 s without one.
    for (int i = 0; i < 500 && stunts->TotalBackFlipScore == 0; ++i) {
        stepFrames(1, 0.02);
        sawCaption |= caption() == "Back flip / +10 coins  +5 XP";
    }
    // The loop ends as soon as the score changes, so one more frame gives the caption a chance to
    // appear if it is updated after the score.
    stepFrames(1, 0.02);
    sawCaption |= caption() == "Back flip / +10 coins  +5 XP";
    EXPECT_EQ(stunts->TotalBackFlipScore, 1);
    EXPECT_EQ(game::Preferences::get(game::keys::pref::TotalBackFlipScore, -1), 1);
    EXPECT_TRUE(sawCaption);
    EXPECT_GT(player->transform().position().z, 100);  // off the kicker, not before it
    // It lands back on its wheels and drives on.
    stepSeconds(3, 0.02);
    EXPECT_TRUE(onItsWheels());
    EXPECT_FALSE(car->GameOver);
}

}  // namespace
