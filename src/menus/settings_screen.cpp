/*
 * Connects the settings controls to the engine, the mixer and storage. onStart loads the stored
 * values and pushes them through the same stepper methods that the buttons use, so labels, arrows
 * and storage are brought into line in one place. After that each change is stored as it happens,
 * with no separate confirm step. Difficulty goes to the save files, while quality and the volumes
 * go to the preferences.
 */
#include "menus/settings_screen.h"

#include <algorithm>

#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/render/quality.h"
#include "platform/ui/button.h"

namespace game {

REFLECT_FIELDS(SettingsScreen, QualityNextButton, QualityBackButton, Qualities,
               CurrentQualityLevel, QualityText, DifficultyNextButton, DifficultyBackButton,
               CurrentDifficultyLevel, Difficulties, DifficultyText, SoundsMixer, SoundVolSlider,
               MusicVolSlider, SoundVolume, MusicVolume, QuitScreen)
REFLECT_METHODS(SettingsScreen, ChangeQuality, ChangeDifficulty, SetAudioVolume, SetMusicVolume,
                Quit)

namespace {

// Tolerates an unset object or one without a Button, so a scene may leave arrows out.
void setInteractable(eng::GameObject* object, bool on) {
    if (!object) return;
    if (auto* b = object->getComponent<eng::Button>()) b->interactable = on;
}

/// `value` held to 0..count−1; a value outside is reported once and stored back by the caller.
int clampIndex(int value, int count, const char* what) {
    // With four names a stored 9 becomes 3 and a stored -2 becomes 0. The inner max keeps the
    // upper bound at 0 for an empty list, since std::clamp requires that the bounds are not
    // reversed.
    const int clamped = std::clamp(value, 0, std::max(count - 1, 0));
    if (clamped != value)
        eng::log::warn("settings: stored {} {} is out of range 0..{}, using {}", what, value,
                          count - 1, clamped);
    return clamped;
}

}  // namespace

void SettingsScreen::onStart() {
    // The time scale belongs to the engine and not to this screen, so it is set here instead of
    // being assumed.
    engine().setTimeScale(1);
    // Must come before the quality is loaded, because the number of names is the clamping range.
    Qualities = eng::Quality::names();
    CurrentQualityLevel = clampIndex(
        Preferences::get(keys::pref::CurrentQualityLevel, CurrentQualityLevel),
        int(Qualities.size()), "quality");
    CurrentDifficultyLevel =
        clampIndex(SaveFiles::load(keys::save::Difficulty, keys::defaults::Difficulty),
                   int(Difficulties.size()), "difficulty");
    // State 0 leaves the index as it is but still runs the rest of the stepper: quality is
    // applied, labels and arrows are set, and the clamped values are written back.
    ChangeQuality(0);
    ChangeDifficulty(0);
    SoundVolume = Preferences::get(keys::pref::SoundVolume, SoundVolume);
    MusicVolume = Preferences::get(keys::pref::MusicVolume, MusicVolume);
    // Set without notifying: the value-changed calls would store the volumes again.
    if (SoundVolSlider) SoundVolSlider->setValueWithoutNotify(SoundVolume);
    if (MusicVolSlider) MusicVolSlider->setValueWithoutNotify(MusicVolume);
    // The silent slider updates above do not reach SetAudioVolume or SetMusicVolume, so the mixer
    // has to be given the loaded volumes directly.
    if (SoundsMixer) {
        SoundsMixer->setFloat("SoundVolume", SoundVolume);
        SoundsMixer->setFloat("MusicVolume", MusicVolume);
    }
}

void SettingsScreen::ChangeQuality(int State) {
    if (State == -1) ++CurrentQualityLevel;
    else if (State == 1) --CurrentQualityLevel;
    eng::Quality::apply(CurrentQualityLevel);
    // The range check protects only the name lookup; an index without a name leaves the old label
    // text in place.
    if (QualityText && CurrentQualityLevel >= 0 && CurrentQualityLevel < int(Qualities.size()))
        QualityText->text = Qualities[size_t(CurrentQualityLevel)];
    // Updated after the index has moved, so an arrow goes off on the very step that reaches its
    // end: stepping from 4 to 5 disables Next and leaves Back enabled.
    setInteractable(QualityNextButton.get(), CurrentQualityLevel < 5);
    setInteractable(QualityBackButton.get(), CurrentQualityLevel > 0);
    Preferences::set(keys::pref::CurrentQualityLevel, CurrentQualityLevel);
}

void SettingsScreen::ChangeDifficulty(int State) {
    if (State == -1) ++CurrentDifficultyLevel;
    else if (State == 1) --CurrentDifficultyLevel;
    if (DifficultyText && CurrentDifficultyLevel >= 0 &&
        CurrentDifficultyLevel < int(Difficulties.size()))
        DifficultyText->text = Difficulties[size_t(CurrentDifficultyLevel)];
    // 3 is the last index of the four default difficulty names.
    setInteractable(DifficultyNextButton.get(), CurrentDifficultyLevel < 3);
    setInteractable(DifficultyBackButton.get(), CurrentDifficultyLevel > 0);
    SaveFiles::save(keys::save::Difficulty, CurrentDifficultyLevel);
}

// Passes the value on to the mixer, the field and the preferences together, so the stored volume
// follows the latest call.
void SettingsScreen::SetAudioVolume(float SoundVol) {
    if (SoundsMixer) SoundsMixer->setFloat("SoundVolume", SoundVol);
    SoundVolume = SoundVol;
    Preferences::set(keys::pref::SoundVolume, SoundVol);
}

void SettingsScreen::SetMusicVolume(float MusicVol) {
    if (SoundsMixer) SoundsMixer->setFloat("MusicVolume", MusicVol);
    MusicVolume = MusicVolSlider ? MusicVolSlider->value : MusicVol;
    Preferences::set(keys::pref::MusicVolume, MusicVolume);
}

void SettingsScreen::Quit() {
    eng::App::quit();
}

void SettingsScreen::onFrame() {
    if (!eng::Input::getKey(eng::Key::Escape)) return;
    // Testing the panel before showing it means the frame that opens it does not also quit. With
    // no QuitScreen set, the key does nothing.
    if (QuitScreen && QuitScreen->activeSelf())
        Quit();
    else if (QuitScreen)
        QuitScreen->setActive(true);
}

}  // namespace game
