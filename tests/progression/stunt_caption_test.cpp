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
    // The caption and, under it, the reward line: "Back flip / +10 coins  +5 XP".
    std::string shown() {
        if (!label->activeSelf()) return "";
        std::string s = label->getComponent<eng::Text>()->text;
        eng::Text* reward = caption().Reward.get();
        if (reward && reward->gameObject().activeSelf()) s += " / " + reward->text;
        return s;
    }
    game::StuntCaption& caption() {
        return *find("DrivingHud/Stunt Caption")->getComponent<game::StuntCaption>();
    }
    bool panelShown() { return caption().Panel && caption().Panel->activeSelf(); }
    game::StuntsManager* s = nullptr;
    eng::GameObject* label = nullptr;
};

TEST_F(StuntCaptionTest, EachRewardIsNamedAndRepeatsAddUp) {
    using Total = int game::StuntsManager::*;
    // One frame each: a stunt's total (none for a stoppie count, which only pays coins and
    // experience), what it pays, and the caption with its reward line after it (null: not
    // checked in that frame).
    const struct {
        Total total;
        int coins, experience;
        const char* caption;
    } frames[] = {
        {&game::StuntsManager::TotalBackFlipScore, 10, 5, "Back flip / +10 coins  +5 XP"},
        {&game::StuntsManager::TotalBackFlipScore, 10, 5, "Back flip / +20 coins  +10 XP"},
        {&game::StuntsManager::TotalAirTimeScore, 1, 1, "Air time / +1 coin  +1 XP"},
        {nullptr, 4, 4, nullptr},
        {nullptr, 4, 4, "Stoppie / +8 coins  +8 XP"},
        {&game::StuntsManager::TotalFrontFlipScore, 10, 5, "Front flip / +10 coins  +5 XP"},
    };
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(panelShown());
    for (const auto& f : frames) {
        if (f.total) s->*f.total += 1;
        s->Coins += f.coins;
        s->Experience += f.experience;
        stepFrames(1);
        if (f.caption) {
            EXPECT_EQ(shown(), f.caption);
            EXPECT_TRUE(panelShown());
        }
    }
    // Two seconds of real time after the last stunt it hides, panel and all.
    stepSeconds(2.05);
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(panelShown());
}

TEST_F(StuntCaptionTest, AWheelieHeldThroughItsCountIsNamedWithoutCoins) {
    s->BackWheel = 1;
    s->FrontWheel = 0;
    stepSeconds(0.7);
    EXPECT_EQ(shown(), "");
    stepSeconds(0.1);
    EXPECT_EQ(shown(), "Wheelie") << "a wheelie pays nothing: no reward line";
}

}  // namespace
