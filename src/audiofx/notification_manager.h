#pragma once
// NotificationManager: a general pop-up panel with a title, a detail line, two pictures
// and the player's coins, diamonds and experience points (whole numbers). StartNotification
// fills it and plays the panel's "Notification" state; ResetAnimation puts it back to
// "Start". The totals come from the scene's CurrencyManager and LevellingSystem, found
// before the first frame; without them the three labels stay as they are. Main thread.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Animator;
class Image;
class Text;
class Texture;
}  // namespace eng

namespace game {

class CurrencyManager;
class LevellingSystem;

class NotificationManager : public eng::Component {
  public:
    eng::Ref<eng::Text> NotificationName;
    eng::Ref<eng::Text> Details;
    eng::Ref<eng::Text> Coins;
    eng::Ref<eng::Text> Diamonds;
    eng::Ref<eng::Text> ExperiencePoints;
    eng::Ref<eng::Image> NotificationImage;
    eng::Ref<eng::Image> DetailsImage;
    eng::Ref<eng::Animator> animator;

    void StartNotification(const std::string& name, const std::string& details,
                           std::shared_ptr<eng::Texture> image,
                           std::shared_ptr<eng::Texture> detailimage);
    void ResetAnimation();

    /// A total as the panel writes it: a whole number, a half away from zero.
    static std::string wholeNumber(float value);

    void onStart() override;

  private:
    eng::Ref<CurrencyManager> currencymanager;
    eng::Ref<LevellingSystem> levellingsystem;
};

}  // namespace game
