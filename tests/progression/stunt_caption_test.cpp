// The stunt caption on the shipped driving screen, fed by a StuntsManager whose counters
// the test moves as the stunt rules would.
#include "progression/stunt_caption.h"

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "progression/stunts_manager.h"
#include "support/engine_fixture.h"

namespace {

class StuntCaptionTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(R"({"objects": [{"template": "UI/DrivingHud"},
            {"name": "Car", "components": [{"type": "StuntsManager"}]}]})").errors, 0);
        s = find("Car")->getComponent<game::StuntsManager>();
        // The label is hidden (and so not found by name) until a stunt shows it.
        label = &find("DrivingHud/Stunt Caption")->getComponent<game::StuntCaption>()->Caption->gameObject();
        stepFrames(2);
    }
    std::string shown() {
        return label->activeSelf() ? label->getComponent<eng::Text>()->text : std::string();
    }
    game::StuntsManager* s = nullptr;
    eng::GameObject* label = nullptr;
};

TEST_F(StuntCaptionTest, EachRewardIsNamedAndRepeatsAddUp) {
    EXPECT_EQ(shown(), "");
    s->TotalBackFlipScore += 1;
    s->Coins += 10;
    stepFrames(1);
    EXPECT_EQ(shown(), "Back flip +10 coins");
    s->TotalBackFlipScore += 1;
    s->Coins += 10;
    stepFrames(1);
    EXPECT_EQ(shown(), "Back flip +20 coins");
    s->TotalAirTimeScore += 1;
    s->Coins += 1;
    stepFrames(1);
    EXPECT_EQ(shown(), "Air time +1 coins");
    s->Coins += 4;  // a stoppie count: coins, no total
    stepFrames(1);
    s->Coins += 4;
    stepFrames(1);
    EXPECT_EQ(shown(), "Stoppie +8 coins");
    s->TotalFrontFlipScore += 1;
    s->Coins += 10;
    stepFrames(1);
    EXPECT_EQ(shown(), "Front flip +10 coins");
    // Two seconds of real time after the last stunt it hides.
    stepSeconds(2.05);
    EXPECT_EQ(shown(), "");
}

TEST_F(StuntCaptionTest, AWheelieHeldThroughItsCountIsNamedWithoutCoins) {
    s->BackWheel = 1;
    s->FrontWheel = 0;
    stepSeconds(0.7);
    EXPECT_EQ(shown(), "");
    stepSeconds(0.1);
    EXPECT_EQ(shown(), "Wheelie");
}

}  // namespace
