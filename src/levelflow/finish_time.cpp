/*
 * Works out the finish reward from the car's state and the game's last level, pays it in onStart
 * and shows it as text.
 */
#include "levelflow/finish_time.h"

#include "levelflow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"
#include "progression/currency_manager.h"
#include "progression/levelling_system.h"
#include "progression/number_text.h"
#include "vehicle/car_system.h"
#include "vehicle/health.h"

namespace game {

REFLECT_FIELDS(FinishTime, health, levellingSystem, currencyManager, gameManager, carSystem,
               RewardText)

FinishReward finishReward(float healthLeft, int crashes, int lastLevel) {
    const float d = 100 - healthLeft;
    // Integer division drops the remainder: lastLevel 47 gives 48 / 10 = 4.
    const int m = lastLevel + 1 <= 9 ? 1 : (lastLevel + 1) / 10;
    // With 40 health left, 2 crashes and lastLevel 47, d is 60 and m is 4: experience 240, coins
    // 480 − 20 = 460.
    return {d * float(m), 2 * d * float(m) - 10 * float(crashes)};
}

void FinishTime::onStart() {
    levellingSystem = engine().findFirst<LevellingSystem>();
    currencyManager = engine().findFirst<CurrencyManager>();
    // Without a health reference the car counts as undamaged, so d is 0 and no experience is
    // earned.
    const float left = health ? health->health : 100;
    const int crashes = carSystem ? carSystem->Crashes : 0;
    const int lastLevel = gameManager ? gameManager->LastLevel : 0;
    const FinishReward r = finishReward(left, crashes, lastLevel);
    if (LevellingSystem* l = levellingSystem.get()) l->UpdateData(r.experience);
    if (CurrencyManager* c = currencyManager.get()) c->UpdateData(r.coins);
    // Crashes can push the coins below 0; the label then shows 0.
    if (eng::Text* t = RewardText.get())
        t->text = "+" + fixedNoDecimalsText(r.experience) + " XP   +" +
                  fixedNoDecimalsText(r.coins > 0 ? r.coins : 0) + " COINS";
}

}  // namespace game
