/*
 * Keeps the coin balance, its stored copy and its labels in step: stored values replace the
 * scene's at start, and a gain is saved before the labels are rewritten.
 */
#include "progression/currency_manager.h"

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/data/reflect.h"
#include "progression/number_text.h"

namespace game {

REFLECT_FIELDS(CurrencyManager, Coins, Diamonds, Testing, CoinsTexts)
REFLECT_METHODS(CurrencyManager, Updateui, UpdateData)

void CurrencyManager::onStart() {
    // Testing skips only the loading; UpdateData still saves.
    if (!Testing) {
        Coins = SaveFiles::load(keys::save::Coins, Coins);
        Diamonds = SaveFiles::load(keys::save::Diamonds, Diamonds);
    }
    Updateui();
}

void CurrencyManager::Updateui() {
    const std::string text = generalNumberText(Coins);
    // A label whose text no longer exists is skipped.
    for (auto& label : CoinsTexts)
        if (eng::Text* t = label.get()) t->text = text;
}

void CurrencyManager::UpdateData(float coins) {
    if (coins > 0) {
        Coins += coins;
        SaveFiles::save(keys::save::Coins, Coins);
    }
    Updateui();
}

}  // namespace game
