/*
 * Counts experience, raises the level when the points reach the requirement, and stores both with
 * the requirement. onStart() fills the labels and then passes through UpdateData(), where the
 * level rule and the saving are. InGame decides whether the values in memory or the stored ones
 * count.
 */
#include "progression/levelling_system.h"

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/data/reflect.h"
#include "progression/number_text.h"

namespace game {

REFLECT_FIELDS(LevellingSystem, ExperiencePoints, RequiredExperiencePoints, CurrentLevel,
               XPmultiplier, InGame, LevelUpImage, xpTexts, xpToGoTexts)
REFLECT_METHODS(LevellingSystem, Updatexp, UpdateData, LevelUp)

void LevellingSystem::loadStored() {
    // The present value is the default, so a key with nothing stored leaves its field as it is.
    ExperiencePoints = SaveFiles::load(keys::save::ExperiencePoints, ExperiencePoints);
    CurrentLevel = SaveFiles::load(keys::save::CurrentLevel, CurrentLevel);
    RequiredExperiencePoints =
        SaveFiles::load(keys::save::RequiredExperiencePoints, RequiredExperiencePoints);
}

void LevellingSystem::onStart() {
    if (InGame) loadStored();
    Updatexp();
    // Adding 0 still applies the level rule once and writes all three values.
    UpdateData(0);
}

void LevellingSystem::Updatexp() {
    const std::string xp = fixedNoDecimalsText(ExperiencePoints);
    // With 120 points, 500 required and level 1 this reads "380 UNTIL LEVEL 2".
    const std::string toGo = fixedNoDecimalsText(double(RequiredExperiencePoints) -
                                                 double(ExperiencePoints)) +
                             " UNTIL LEVEL " + generalNumberText(double(CurrentLevel) + 1);
    for (auto& label : xpTexts)
        if (eng::Text* t = label.get()) t->text = xp;
    for (auto& label : xpToGoTexts)
        if (eng::Text* t = label.get()) t->text = toGo;
}

void LevellingSystem::UpdateData(float xp) {
    ExperiencePoints += xp;
    // Outside a level the stored points win over the sum just made.
    if (!InGame) loadStored();
    const float e = ExperiencePoints;
    // With a multiplier of 1.4, fewer than 50 points set the requirement to 70 and gain no level;
    // 500 points against 500 raise it to 700 and add one level.
    if (e < 50) {
        RequiredExperiencePoints = XPmultiplier * 50;
    } else if (e >= RequiredExperiencePoints) {
        RequiredExperiencePoints *= XPmultiplier;
        CurrentLevel += 1;
    }
    SaveFiles::save(keys::save::ExperiencePoints, e);
    SaveFiles::save(keys::save::CurrentLevel, CurrentLevel);
    SaveFiles::save(keys::save::RequiredExperiencePoints, RequiredExperiencePoints);
}

void LevellingSystem::LevelUp() {
    RequiredExperiencePoints *= XPmultiplier;
    CurrentLevel += 1;
}

}  // namespace game
