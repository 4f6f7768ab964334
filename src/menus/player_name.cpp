/*
 * Takes a typed name from the entry screen to the preferences and back to the label. NameChanged
 * decides which name is used: onStart reads the stored one only when the flag is above 0, and
 * Apply raises it after storing a name.
 */
#include "menus/player_name.h"

#include "persistence/preferences.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(PlayerName, NameText, PlayerNameString, TypingText, YourNameText, InputFld,
               NameChanged)
REFLECT_METHODS(PlayerName, Apply)

bool isBlankName(std::string_view text) {
    // Tabs count as blank too, and empty text skips the loop and returns true.
    for (char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

void PlayerName::onStart() {
    // The field's current value is the fallback when nothing is stored.
    NameChanged = Preferences::get(keys::pref::NameChanged, NameChanged);
    if (NameChanged <= 0)
        PlayerNameString = std::string(keys::defaults::PlayerNameString);
    else
        PlayerNameString = Preferences::get(keys::pref::PlayerNameString, PlayerNameString);
    if (YourNameText) YourNameText->text = PlayerNameString;
}

void PlayerName::onFrame() {
    if (TypingText) NameText = TypingText->text;
    if (InputFld) InputFld->setCharacterLimit(kNameCharacterLimit);
}

void PlayerName::Apply() {
    // Read straight from the label, falling back to NameText when no label is bound.
    const std::string typed = TypingText ? TypingText->text : NameText;
    if (isBlankName(typed)) {
        eng::log::info("player name: a blank name is not applied");
        return;
    }
    Preferences::set(keys::pref::PlayerName, NameText);
    PlayerNameString = typed;
    if (YourNameText) YourNameText->text = PlayerNameString;
    Preferences::set(keys::pref::PlayerNameString, PlayerNameString);
    NameChanged = 1;
    Preferences::set(keys::pref::NameChanged, 1);
}

}  // namespace game
