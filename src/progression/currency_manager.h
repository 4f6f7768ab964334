#pragma once
// CurrencyManager: the coin and diamond wallet. Before the first frame it loads both from
// the save files (the scene values are the defaults; `Testing` keeps the scene values),
// then shows the coins on every label of `CoinsTexts`. UpdateData adds a positive amount
// and saves it at once; a zero or negative amount changes nothing. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace game {

class CurrencyManager final : public eng::Component {
  public:
    float Coins = 0;     ///< coins owned
    float Diamonds = 0;  ///< diamonds owned (read here, written by nothing)
    bool Testing = false;
    std::vector<eng::Ref<eng::Text>> CoinsTexts;

    void onStart() override;
    /// Every coin label shows `Coins` in the general number format.
    void Updateui();
    /// Adds `coins` when above 0 and saves "Coins"; the labels are refreshed either way.
    void UpdateData(float coins);
};

}  // namespace game
