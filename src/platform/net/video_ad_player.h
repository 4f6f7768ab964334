#pragma once
// The full-screen ad that AdService shows (template Resources/Ads/VideoAd). While it is on
// screen the time scale is held at 0; closing it (or its scene ending) gives back the time
// scale it found. The close button appears once `Seconds` of real time have passed. With
// a picture link in the remote configuration ("VideoAdImage", checked like every fetched
// link) the picture fills the screen when it arrives; until then, or without one, an
// animated card (a pulse and a light sweeping over it) carries the title. Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/net/http_client.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace eng {

class VideoAdPlayer final : public Component {
  public:
    float Seconds = 5;          ///< real seconds before the ad can be closed
    Ref<RawImage> Picture;      ///< the ad's picture, shown when it arrives
    Ref<GameObject> Card;       ///< the animated card shown without a picture
    Ref<RectTransform> Sweep;   ///< the light band that crosses the card
    Ref<Text> Title;            ///< the ad's tagline
    Ref<Text> Countdown;        ///< "Ad ends in N"
    Ref<GameObject> CloseButton;
    Ref<GameObject> TestBadge;  ///< "TEST AD", shown in test mode

    /// Bound to the close button; does nothing before the countdown is over.
    void Close();
    void setTestMode(bool on);
    bool canClose() const { return elapsed_ >= Seconds; }

    void onCreate() override;
    void onFrame() override;
    void onLateFrame() override;
    void onDestroy() override;

  private:
    void giveTimeBack();
    float savedTimeScale_ = 1;
    bool holding_ = false;
    double elapsed_ = 0;
    HttpRequest picture_;
};

}  // namespace eng
