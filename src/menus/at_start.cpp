/*
 * Applies a quality level once, at creation, with the component's own value as the fallback for
 * the stored one.
 */
#include "menus/at_start.h"

#include "persistence/preferences.h"
#include "platform/data/reflect.h"
#include "platform/render/quality.h"

namespace game {

REFLECT_FIELDS(AtStart, CurrentQualityTier)

void AtStart::onCreate() {
    CurrentQualityTier = Preferences::get(keys::pref::CurrentGraphicsOptions, CurrentQualityTier);
    eng::Quality::apply(CurrentQualityTier);
}

}  // namespace game
