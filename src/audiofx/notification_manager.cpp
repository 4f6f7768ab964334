/*
 * Fills a panel from the caller's texts and pictures and from the player's totals, then starts its
 * animation. The sources of the totals are looked up once in onStart and read anew at each
 * StartNotification, so a call made before onStart leaves the total labels alone. Widgets that are
 * not set are skipped one by one.
 */
#include "audiofx/notification_manager.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/render/animator.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progression/currency_manager.h"
#include "progression/levelling_system.h"

namespace game {

REFLECT_FIELDS(NotificationManager, NotificationName, Details, Coins, Diamonds, ExperiencePoints,
               NotificationImage, DetailsImage, animator)
REFLECT_METHODS(NotificationManager, ResetAnimation)

std::string NotificationManager::wholeNumber(float value) {
    // llround has no dependable result for NaN, infinity or values beyond its range, so these show
    // as "0", as does any size above 1e15. Otherwise 12.5 gives "13" and -2.5 gives "-3".
    if (!std::isfinite(value) || std::abs(value) > 1e15f) return "0";
    return fmt::format("{}", std::llround(value));
}

void NotificationManager::onStart() {
    currencymanager = engine().findFirst<CurrencyManager>();
    levellingsystem = engine().findFirst<LevellingSystem>();
}

void NotificationManager::StartNotification(const std::string& name, const std::string& details,
                                            std::shared_ptr<eng::Texture> image,
                                            std::shared_ptr<eng::Texture> detailimage) {
    if (NotificationName) NotificationName->text = name;
    if (Details) Details->text = details;
    if (NotificationImage) NotificationImage->sprite = std::move(image);
    if (DetailsImage) DetailsImage->sprite = std::move(detailimage);
    if (CurrencyManager* c = currencymanager.get()) {
        if (Coins) Coins->text = wholeNumber(c->Coins);
        if (Diamonds) Diamonds->text = wholeNumber(c->Diamonds);
    }
    if (LevellingSystem* l = levellingsystem.get())
        if (ExperiencePoints) ExperiencePoints->text = wholeNumber(l->ExperiencePoints);
    // Started last, so the panel appears with its new contents already in place.
    if (animator) animator->play("Notification");
}

void NotificationManager::ResetAnimation() {
    if (animator) animator->play("Start");
}

}  // namespace game
