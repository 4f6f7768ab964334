/*
 * Refreshes a name label from the preferences in every late frame, so a newly applied name appears
 * without any notification between the two components.
 */
#include "menus/player_name_displayer.h"

#include "persistence/preferences.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(PlayerNameDisplayer, NameChanged, PlayerNameString)

void PlayerNameDisplayer::onLateFrame() {
    NameChanged = Preferences::get(keys::pref::NameChanged, NameChanged);
    // Looked up on the component's own object; without a Text there is nothing to show.
    auto* label = gameObject().getComponent<eng::Text>();
    if (!label) return;
    label->text = NameChanged <= 0
                      ? std::string(keys::defaults::PlayerNameString)
                      : Preferences::get(keys::pref::PlayerNameString, PlayerNameString);
}

}  // namespace game
