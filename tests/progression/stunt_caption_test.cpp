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
    using Total = int game::StuntsManager::*;
    // One frame each: a stunt's total (none for a stoppie count, which only pays coins),
    // its coins, and the caption after it (null: not checked in that frame).
    const struct {
        Total total;
        int coins;
        const char* caption;
    } frames[] = {
        {&game::StuntsManager::TotalBackFlipScore, 10, "Back flip +10 coins"},
        {&game::StuntsManager::TotalBackFlipScore, 10, "Back flip +20 coins"},
        {&game::StuntsManager::TotalAirTimeScore, 1, "Air time +1 coins"},
        {nullptr, 4, nullptr},
        {nullptr, 4, "Stoppie +8 coins"},
        {&game::StuntsManager::TotalFrontFlipScore, 10, "Front flip +10 coins"},
    };
    EXPECT_EQ(shown(), "");
    for (const auto& f : frames) {
        if (f.total) s->*f.total += 1;
        s->Coins += f.coins;
        stepFrames(1);
        if (f.caption) {
            EXPECT_EQ(shown(), f.caption);
        }
    }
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
