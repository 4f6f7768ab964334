/*
 * Uses the stored car number as an index into Names and writes that entry to the Text on the same
 * object.
 */
#include "menus/car_name_label.h"

#include "persistence/preferences.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(CarNameLabel, Names, DefaultCar)

void CarNameLabel::onFrame() {
    auto* label = gameObject().getComponent<eng::Text>();
    const int car = Preferences::get(keys::pref::Car, DefaultCar);
    // A number outside the list leaves the old caption.
    if (label && car >= 0 && car < int(Names.size())) label->text = Names[size_t(car)];
}

}  // namespace game
