#pragma once
// StuntCaption: shows the player each stunt the car's StuntsManager counts, as a short
// caption on the driving screen: "Back flip +10 coins", "Front flip +10 coins",
// "Air time +3 coins", "Stoppie +8 coins", "Wheelie". The same stunt again while its
// caption shows adds to it; the caption hides `ShowSeconds` of real time after the last
// one. With a `Reward` label the caption names the stunt alone ("Back flip") and the
// reward label shows what it paid, coins and experience ("+10 coins  +5 XP"); with a
// `Panel` the backing panel shows and hides with them. It only reads the stunt counters.
// Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Text;
}

namespace game {

class StuntsManager;

class StuntCaption : public eng::Component {
  public:
    eng::Ref<eng::Text> Caption;  ///< the label; its object is shown and hidden
    eng::Ref<eng::Text> Reward;   ///< optional: the reward line under the caption
    eng::Ref<eng::GameObject> Panel;  ///< optional: the backing panel, shown with the caption
    float ShowSeconds = 2;

    void onFrame() override;

  private:
    void show(const std::string& stunt, int coins, int experience);
    void setShown(bool on);

    eng::Ref<StuntsManager> stunts_;
    bool primed_ = false;
    int backFlips_ = 0, frontFlips_ = 0, airTicks_ = 0, coins_ = 0, experience_ = 0;
    bool wheelieArmed_ = true;  // the StuntsManager's WheelieCheck last frame
    std::string shown_;
    int shownCoins_ = 0, shownExperience_ = 0;
    double hideAt_ = 0;
};

}  // namespace game
