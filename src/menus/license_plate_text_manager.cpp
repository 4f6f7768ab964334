/*
 * Moves the typed text into the preferences and keeps the displayed plate text in step. onStart
 * fills the display from the store, onFrame follows the typing, and Apply saves the text under two
 * keys and raises the flag that makes onStart read the stored string next time.
 */
#include "menus/license_plate_text_manager.h"

#include "menus/player_name.h"
#include "persistence/preferences.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(LicensePlateTextManager, LicensePlateText, LicensePlateString, TypingText,
               YourLicensePlateText, InputFld, LicensePlateNameChanged)
REFLECT_METHODS(LicensePlateTextManager, Apply)

void LicensePlateTextManager::onStart() {
    LicensePlateNameChanged =
        Preferences::get(keys::pref::LicensePlateNameChanged, LicensePlateNameChanged);
    if (LicensePlateNameChanged <= 0)
        LicensePlateString = "BRNDLCV";
    else
        LicensePlateString = Preferences::get(keys::pref::LicensePlateString, LicensePlateString);
    if (YourLicensePlateText) YourLicensePlateText->text = LicensePlateString;
}

void LicensePlateTextManager::onFrame() {
    if (TypingText) LicensePlateText = TypingText->text;
    // Set every frame, so a different limit on the field does not last.
    if (InputFld) InputFld->setCharacterLimit(kNameCharacterLimit);
}

void LicensePlateTextManager::Apply() {
    Preferences::set(keys::pref::LicensePlateText, LicensePlateText);
    // Reads the label directly, so this string does not depend on when onFrame last ran.
    LicensePlateString = TypingText ? TypingText->text : LicensePlateText;
    if (YourLicensePlateText) YourLicensePlateText->text = LicensePlateString;
    Preferences::set(keys::pref::LicensePlateString, LicensePlateString);
    LicensePlateNameChanged = 1;
    Preferences::set(keys::pref::LicensePlateNameChanged, 1);
}

}  // namespace game
