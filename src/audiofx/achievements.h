#pragma once
// Achievements: on a trigger volume of a level. When the player's car drives in, the
// achievement card slides in ("AchievementAppear") with the player's name, the icon and
// the text, the sound plays, and 4 s of real time later the card goes back to rest
// ("RestState"); every entry does it again. With "NotificationsOptions" not 0 only the
// sound plays. With "GamePadVibration" 0 the game pad rumbles briefly.
//
// A car is several colliders: the card reacts to the first of a body's colliders to come
// in, not to each of them. Main thread only.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Animator;
class AudioSource;
class Image;
class Text;
class Texture;
}  // namespace eng

namespace game {

class Achievements : public eng::Component {
  public:
    int Vibration = 0;  ///< 0: the pad may rumble (read from "GamePadVibration")
    std::string NameText = "Player";
    std::string Text;
    eng::Ref<eng::Animator> Anim;
    eng::Ref<eng::AudioSource> SFX;
    eng::Ref<eng::Text> NotificationText;
    eng::Ref<eng::Text> NameNotifText;
    eng::Ref<eng::Image> NotificationIcon;
    std::shared_ptr<eng::Texture> NotificationImage;

    static constexpr double kShowSeconds = 4;
    static constexpr double kRumbleSeconds = 0.15;

    int notifications() const { return Notifications; }

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;

  private:
    eng::Sequence ReturnToRest();
    eng::Sequence VibrationWait();

    int Notifications = 0;
    struct Inside {
        const eng::Object* body;
        int colliders;
    };
    std::vector<Inside> inside_;
};

}  // namespace game
