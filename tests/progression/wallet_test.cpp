// The wallet and the experience levels as level scenes and menus use them: what is loaded
// and saved, the level rule with its one-level-per-update latch, and the label texts.
#include <gtest/gtest.h>

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/ui/text.h"
#include "progression/currency_manager.h"
#include "progression/levelling_system.h"
#include "progression/number_text.h"
#include "support/engine_fixture.h"

namespace {

using game::SaveFiles;
namespace keys = game::keys;

// Each test has its own data folder, but successive loads inside one test share it. Calling load()
// again therefore plays the part of the next scene, which sees whatever the previous one saved.
class WalletTest : public test::EngineFixture {
  protected:
    // A scene with the two components and one label of each kind.
    void load(const std::string& currencyFields = "", const std::string& levelFields = "") {
        // The extra fields are pasted straight after an existing JSON value, so a non-empty
        // argument must begin with a comma, as in `, "Coins": 7`.
        loadSceneText(R"({"objects": [
            {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
            {"name": "Xp", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
            {"name": "ToGo", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
            {"name": "Progress", "components": [
              {"type": "CurrencyManager", "CoinsTexts": ["#Coins"])" +
                      currencyFields + R"(},
              {"type": "LevellingSystem", "xpTexts": ["#Xp"], "xpToGoTexts": ["#ToGo"])" +
                      levelFields + R"(}]}]})");
        // One frame lets the components start: they read the store, fill the labels and, for the
        // levels, run the first UpdateData(0).
        stepFrames(1);
    }
    // Looked up on every call instead of being kept, because a second load() brings new
    // components.
    game::CurrencyManager& wallet() { return *find("Progress")->getComponent<game::CurrencyManager>(); }
    game::LevellingSystem& levels() { return *find("Progress")->getComponent<game::LevellingSystem>(); }
    std::string label(const char* name) { return find(name)->getComponent<eng::Text>()->text; }
    // The fallback of -1 marks a key that was never saved, a value none of these tests store.
    float stored(keys::SaveFileKey<float> k) { return SaveFiles::load(k, -1.0f); }
};

TEST(NumberText, GeneralAndWholeNumberFormats) {
    EXPECT_EQ(game::generalNumberText(220), "220");
    EXPECT_EQ(game::generalNumberText(12.5), "12.5");
    EXPECT_EQ(game::generalNumberText(0.1f), "0.1");
    EXPECT_EQ(game::generalNumberText(-0.0), "0");
    EXPECT_EQ(game::generalNumberText(1e20), "1E+20");
    EXPECT_EQ(game::fixedNoDecimalsText(39.5), "40");
    EXPECT_EQ(game::fixedNoDecimalsText(137.2), "137");
    EXPECT_EQ(game::fixedNoDecimalsText(-2.5), "-3");
    EXPECT_EQ(game::fixedNoDecimalsText(-0.4), "0");
}

TEST_F(WalletTest, CoinsLoadAtStartAndOnlyPositiveAmountsAreSaved) {
    // Saved before load(), because the wallet reads the store when it starts; the 40.5 then wins
    // over the scene's 7.
    SaveFiles::save(keys::save::Coins, 40.5f);
    load(R"(, "Coins": 7)");
    EXPECT_FLOAT_EQ(wallet().Coins, 40.5f);
    EXPECT_EQ(label("Coins"), "40.5");

    // 40.5 + 220 = 260.5, which must reach the field, the file and the label alike.
    wallet().UpdateData(220);
    EXPECT_FLOAT_EQ(stored(keys::save::Coins), 260.5f);
    EXPECT_EQ(label("Coins"), "260.5");

    // A zero or negative amount saves nothing but refreshes the labels.
    SaveFiles::save(keys::save::Coins, 1.0f);  // someone else's write stays
    // File and label are both changed behind the wallet's back. The file staying at 1 shows that
    // nothing was saved, and the label returning to 260.5 shows that it is rebuilt from the value
    // in memory.
    find("Coins")->getComponent<eng::Text>()->text = "stale";
    for (float amount : {0.0f, -5.0f}) {
        wallet().UpdateData(amount);
        EXPECT_FLOAT_EQ(wallet().Coins, 260.5f);
        EXPECT_FLOAT_EQ(stored(keys::save::Coins), 1.0f);
        EXPECT_EQ(label("Coins"), "260.5");
    }
}

TEST_F(WalletTest, SceneValuesAreTheDefaultsAndTestingKeepsThem) {
    load(R"(, "Coins": 7, "Diamonds": 3)");
    EXPECT_FLOAT_EQ(wallet().Coins, 7);
    EXPECT_FLOAT_EQ(wallet().Diamonds, 3);
    EXPECT_EQ(label("Coins"), "7");

    // With Testing set, the stored 500 and 9 are both ignored: Coins keeps the scene's 7, and
    // Diamonds, which this scene leaves out, stays at 0.
    SaveFiles::save(keys::save::Coins, 500.0f);
    SaveFiles::save(keys::save::Diamonds, 9.0f);
    load(R"(, "Coins": 7, "Testing": true)");
    EXPECT_FLOAT_EQ(wallet().Coins, 7);
    EXPECT_FLOAT_EQ(wallet().Diamonds, 0);
    EXPECT_FLOAT_EQ(stored(keys::save::Diamonds), 9) << "diamonds are only read";
}

// The start writes the labels first, from the default requirement of 500. UpdateData(0) follows,
// finds 0 points, which is below 50, sets the requirement to 70 and saves it, so only the second
// load can show 70.
TEST_F(WalletTest, AFirstLevelSceneShowsTheDefaultsThenStoresTheFirstThreshold) {
    load();
    EXPECT_EQ(label("Xp"), "0");
    EXPECT_EQ(label("ToGo"), "500 UNTIL LEVEL 2") << "labels show the values before UpdateData(0)";
    EXPECT_FLOAT_EQ(stored(keys::save::ExperiencePoints), 0);
    EXPECT_FLOAT_EQ(stored(keys::save::CurrentLevel), 1);
    EXPECT_FLOAT_EQ(stored(keys::save::RequiredExperiencePoints), 70);
    // The next scene reads the stored threshold.
    load();
    EXPECT_EQ(label("ToGo"), "70 UNTIL LEVEL 2");
}

TEST_F(WalletTest, ThresholdsGrowByTheMultiplierOneLevelPerUpdate) {
    load();
    struct Step {
        float add;
        float points, required, level;
    };
    // 30 points: below 50 the requirement is reset to 70 whatever was stored.
    const Step steps[] = {
        {30, 30, 70, 1}, {40, 70, 98, 2}, {28, 98, 137.2f, 3}, {40, 138, 192.08f, 4},
        {0, 138, 192.08f, 4},
    };
    for (const Step& s : steps) {
        levels().UpdateData(s.add);
        EXPECT_NEAR(levels().ExperiencePoints, s.points, 1e-3) << "add " << s.add;
        EXPECT_NEAR(levels().RequiredExperiencePoints, s.required, 1e-3) << "add " << s.add;
        EXPECT_FLOAT_EQ(levels().CurrentLevel, s.level) << "add " << s.add;
    }
    EXPECT_NEAR(stored(keys::save::RequiredExperiencePoints), 192.08f, 1e-3);
    EXPECT_FLOAT_EQ(stored(keys::save::CurrentLevel), 4);
}

TEST_F(WalletTest, ABigRewardGainsOneLevelAndTheNextSceneTheNext) {
    SaveFiles::save(keys::save::ExperiencePoints, 60.0f);
    SaveFiles::save(keys::save::RequiredExperiencePoints, 70.0f);
    load();
    // 60 + 240 = 300 points pass both 70 and the following 98, yet one update grants a single
    // level.
    levels().UpdateData(240);
    EXPECT_FLOAT_EQ(levels().ExperiencePoints, 300);
    EXPECT_FLOAT_EQ(levels().CurrentLevel, 2);
    EXPECT_NEAR(levels().RequiredExperiencePoints, 98, 1e-4);
    // 300 ≥ 98 now gives level 3 and a requirement of 137.2. The label was written before that,
    // from 98 - 300 = -202 and level 2 + 1.
    load();  // the next scene's UpdateData(0)
    EXPECT_FLOAT_EQ(levels().CurrentLevel, 3);
    EXPECT_NEAR(levels().RequiredExperiencePoints, 137.2f, 1e-3);
    EXPECT_EQ(label("Xp"), "300");
    EXPECT_EQ(label("ToGo"), "-202 UNTIL LEVEL 3") << "written before the start's update";
}

TEST_F(WalletTest, BelowFiftyPointsTheRequirementKeepsResettingToSeventy) {
    SaveFiles::save(keys::save::RequiredExperiencePoints, 400.0f);
    load();
    // The load has already replaced the stored 400, as 0 points are below 50. 40 points are still
    // below 50, so the reset happens again, and 40 < 70 gains no level.
    levels().UpdateData(40);
    EXPECT_FLOAT_EQ(levels().RequiredExperiencePoints, 70);
    EXPECT_FLOAT_EQ(levels().CurrentLevel, 1);
}

TEST_F(WalletTest, OutsideALevelTheStoredPointsReplaceTheSum) {
    SaveFiles::save(keys::save::ExperiencePoints, 100.0f);
    SaveFiles::save(keys::save::RequiredExperiencePoints, 98.0f);
    SaveFiles::save(keys::save::CurrentLevel, 2.0f);
    // With InGame false, UpdateData takes the stored points whenever there are any, in place of
    // the sum it has just made.
    load("", R"(, "InGame": false)");
    // The start's UpdateData(0) loaded the store: 100 ≥ 98 gives level 3.
    EXPECT_FLOAT_EQ(levels().CurrentLevel, 3);
    // The sum of 125 gives way to the stored 100, which is below the new requirement of 137.2, so
    // the reward leaves no trace.
    levels().UpdateData(25);
    EXPECT_FLOAT_EQ(levels().ExperiencePoints, 100) << "the stored points win";
    EXPECT_FLOAT_EQ(stored(keys::save::ExperiencePoints), 100);

    // With nothing stored the added amount counts.
    std::filesystem::remove(dataDir() / "ExperiencePoints");
    levels().UpdateData(25);
    EXPECT_FLOAT_EQ(levels().ExperiencePoints, 125);
}

TEST_F(WalletTest, LevelUpRaisesTheLevelWithoutSaving) {
    load();
    // Called directly, without the points check: level 1 becomes 2 and 70 × 1.4 = 98, although
    // there are 0 points. The stored level is still the 1 that the start's UpdateData(0) saved.
    levels().LevelUp();
    EXPECT_FLOAT_EQ(levels().CurrentLevel, 2);
    EXPECT_NEAR(levels().RequiredExperiencePoints, 98, 1e-4);
    EXPECT_FLOAT_EQ(stored(keys::save::CurrentLevel), 1);
}

}  // namespace
