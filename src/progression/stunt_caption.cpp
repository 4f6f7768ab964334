/*
 * Turns rises in the StuntsManager's counters into captions. Each frame onFrame compares the
 * counters with its copies from the frame before and passes each rise to show(), which sums
 * repeats, writes the labels and sets the hide time. Hiding goes by unscaled time and is checked
 * even while no manager is found.
 */
#include "progression/stunt_caption.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "progression/stunts_manager.h"

namespace game {

REFLECT_FIELDS(StuntCaption, Caption, Reward, Panel, ShowSeconds)

namespace {
// These two must equal what StuntsManager adds per flip, because onFrame subtracts them to find
// what stoppies paid.
constexpr int kFlipCoins = 10;
constexpr int kFlipExperience = 5;

std::string coinsText(int coins) {
    return fmt::format("+{} {}", coins, coins == 1 ? "coin" : "coins");
}
}  // namespace

void StuntCaption::setShown(bool on) {
    if (Caption) Caption->gameObject().setActive(on);
    // The reward label stays hidden when the sums are zero, as for a wheelie, so show() updates
    // the sums before it calls this.
    if (Reward) Reward->gameObject().setActive(on && shownCoins_ + shownExperience_ > 0);
    if (Panel) Panel->setActive(on);
}

void StuntCaption::onFrame() {
    if (!stunts_) {
        stunts_ = engine().findFirst<StuntsManager>();
        // Another manager has totals of its own; the copies are taken afresh so that these don't
        // appear as new rewards.
        primed_ = false;
    }
    StuntsManager* s = stunts_.get();
    const double now = engine().time().unscaledTime;
    if (Caption && !shown_.empty() && now >= hideAt_) {
        // An empty name makes the next stunt start new sums, even if it is the same one again.
        shown_.clear();
        setShown(false);
    }
    if (!s) return;
    if (!primed_) {
        backFlips_ = s->TotalBackFlipScore;
        frontFlips_ = s->TotalFrontFlipScore;
        airTicks_ = s->TotalAirTimeScore;
        coins_ = s->Coins;
        experience_ = s->Experience;
        primed_ = true;
    }
    int coins = s->Coins - coins_;
    int experience = s->Experience - experience_;
    const int back = s->TotalBackFlipScore - backFlips_;
    const int front = s->TotalFrontFlipScore - frontFlips_;
    const int air = s->TotalAirTimeScore - airTicks_;
    // A different name replaces the caption, so when several counters rise in one frame the last
    // call is the one that stays visible.
    if (back > 0) show("Back flip", kFlipCoins * back, kFlipExperience * back);
    if (front > 0) show("Front flip", kFlipCoins * front, kFlipExperience * front);
    if (air > 0) show("Air time", air, air);
    // What the flips and air time do not explain was paid by stoppies.
    coins -= kFlipCoins * (back + front) + air;
    // Example: a back flip and a stoppie paid in the same frame give 14 coins and 9 experience;
    // less 10 and 5, the stoppie's 4 and 4 remain.
    experience -= kFlipExperience * (back + front) + air;
    if (coins > 0) show("Stoppie", coins, std::max(experience, 0));
    // A wheelie pays nothing: it shows when its count ends with the car still on its rear
    // wheels only (held for the count's 0.75 s).
    if (s->WheelieCheck && !wheelieArmed_ && s->BackWheel == 1 && s->FrontWheel == 0)
        show("Wheelie", 0, 0);
    wheelieArmed_ = s->WheelieCheck;
    backFlips_ = s->TotalBackFlipScore;
    frontFlips_ = s->TotalFrontFlipScore;
    airTicks_ = s->TotalAirTimeScore;
    coins_ = s->Coins;
    experience_ = s->Experience;
}

void StuntCaption::show(const std::string& stunt, int coins, int experience) {
    if (!Caption) return;
    const bool again = stunt == shown_;
    shownCoins_ = again ? shownCoins_ + coins : coins;
    shownExperience_ = again ? shownExperience_ + experience : experience;
    shown_ = stunt;
    if (Reward) {
        Caption->text = stunt;
        std::string paid;
        if (shownCoins_ > 0) paid = coinsText(shownCoins_);
        if (shownExperience_ > 0)
            paid += fmt::format("{}+{} XP", paid.empty() ? "" : "  ", shownExperience_);
        Reward->text = paid;
    } else {
        // Without a Reward label only coins are written; experience is still summed but not shown.
        Caption->text = shownCoins_ > 0 ? stunt + " " + coinsText(shownCoins_) : stunt;
    }
    setShown(true);
    // The caption pops in: the panel when there is one, else the label alone.
    eng::GameObject& popped = Panel ? *Panel.get() : Caption->gameObject();
    // Starting from 1.25 each time makes a repeated stunt pop again; the tween runs on unscaled
    // time, like hideAt_.
    popped.transform().setLocalScale({1.25f, 1.25f, 1});
    eng::Tween::scale(popped, {1, 1, 1}, 0.25f).setEase(eng::Ease::OutBack).setUnscaledTime();
    hideAt_ = engine().time().unscaledTime + ShowSeconds;
}

}  // namespace game
