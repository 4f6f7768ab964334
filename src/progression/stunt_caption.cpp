#include "progression/stunt_caption.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "progression/stunts_manager.h"

namespace game {

REFLECT_FIELDS(StuntCaption, Caption, ShowSeconds)

namespace {
constexpr int kFlipCoins = 10;
}

void StuntCaption::onFrame() {
    if (!stunts_) {
        stunts_ = engine().findFirst<StuntsManager>();
        primed_ = false;
    }
    StuntsManager* s = stunts_.get();
    const double now = engine().time().unscaledTime;
    if (Caption && !shown_.empty() && now >= hideAt_) {
        Caption->gameObject().setActive(false);
        shown_.clear();
    }
    if (!s) return;
    if (!primed_) {
        backFlips_ = s->TotalBackFlipScore;
        frontFlips_ = s->TotalFrontFlipScore;
        airTicks_ = s->TotalAirTimeScore;
        coins_ = s->Coins;
        primed_ = true;
    }
    int coins = s->Coins - coins_;
    const int back = s->TotalBackFlipScore - backFlips_;
    const int front = s->TotalFrontFlipScore - frontFlips_;
    const int air = s->TotalAirTimeScore - airTicks_;
    if (back > 0) show("Back flip", kFlipCoins * back);
    if (front > 0) show("Front flip", kFlipCoins * front);
    if (air > 0) show("Air time", air);
    // What the flips and air time do not explain was paid by stoppies.
    coins -= kFlipCoins * (back + front) + air;
    if (coins > 0) show("Stoppie", coins);
    // A wheelie pays nothing: it shows when its count ends with the car still on its rear
    // wheels only (held for the count's 0.75 s).
    if (s->WheelieCheck && !wheelieArmed_ && s->BackWheel == 1 && s->FrontWheel == 0)
        show("Wheelie", 0);
    wheelieArmed_ = s->WheelieCheck;
    backFlips_ = s->TotalBackFlipScore;
    frontFlips_ = s->TotalFrontFlipScore;
    airTicks_ = s->TotalAirTimeScore;
    coins_ = s->Coins;
}

void StuntCaption::show(const std::string& stunt, int coins) {
    if (!Caption) return;
    shownCoins_ = stunt == shown_ ? shownCoins_ + coins : coins;
    shown_ = stunt;
    Caption->text = shownCoins_ > 0 ? fmt::format("{} +{} coins", stunt, shownCoins_) : stunt;
    eng::GameObject& label = Caption->gameObject();
    label.setActive(true);
    label.transform().setLocalScale({1.25f, 1.25f, 1});
    eng::Tween::scale(label, {1, 1, 1}, 0.25f).setEase(eng::Ease::OutBack).setUnscaledTime();
    hideAt_ = engine().time().unscaledTime + ShowSeconds;
}

}  // namespace game
