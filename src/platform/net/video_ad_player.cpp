/*
 * Runs a timed full-screen ad while the game behind it stands still. onCreate saves and zeroes the
 * time scale, fills in the title and may start a picture request; onFrame then counts real time,
 * offers the close button, and swaps the card for the picture once it arrives. Close and onDestroy
 * both end in giveTimeBack, where holding_ makes sure the saved scale is restored once.
 */
#include "platform/net/video_ad_player.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/reflect.h"
#include "platform/net/remote_config.h"
#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_FIELDS(VideoAdPlayer, Seconds, Picture, Card, Sweep, Title, Countdown, CloseButton, TestBadge)
REFLECT_METHODS(VideoAdPlayer, Close)

void VideoAdPlayer::onCreate() {
    // The scale must be read before it is zeroed, or closing the ad would give back 0 and leave
    // the game frozen.
    savedTimeScale_ = engine().time().timeScale;
    holding_ = true;
    engine().setTimeScale(0);
    if (CloseButton) CloseButton->setActive(false);
    if (TestBadge) TestBadge->setActive(false);
    if (Picture) Picture->gameObject().setActive(false);
    if (Card) Card->setActive(true);
    RemoteConfig* config = RemoteConfig::current();
    if (config && Title) {
        const std::string title = config->getString("VideoAdTitle");
        if (!title.empty()) Title->text = title;
    }
    const std::string link = config ? config->getString("VideoAdImage") : std::string();
    if (!link.empty())
        if (HttpClient* http = HttpClient::current()) picture_ = http->getPicture(link);
}

void VideoAdPlayer::setTestMode(bool on) {
    if (TestBadge) TestBadge->setActive(on);
}

void VideoAdPlayer::onFrame() {
    // Scaled time does not advance at time scale 0, so the countdown runs on the unscaled delta.
    const float dt = engine().time().unscaledDeltaTime;
    elapsed_ += dt;
    const double left = std::max(0.0, double(Seconds) - elapsed_);
    if (Countdown) {
        Countdown->gameObject().setActive(left > 0);
        // Rounded up, so with Seconds at 5 and 0.7 s gone, the 4.3 s left read as 5, and 0 is not
        // shown while time remains.
        Countdown->text = "Ad ends in " + std::to_string(int(std::ceil(left)));
    }
    if (CloseButton && left <= 0 && !CloseButton->activeSelf()) CloseButton->setActive(true);

    if (picture_.done()) {
        const HttpResponse& r = picture_.response();
        if (r.ok && Picture) {
            Picture->texture = r.texture;
            Picture->color = {1, 1, 1, 1};
            Picture->gameObject().setActive(true);
            if (Card) Card->setActive(false);
        } else if (!r.ok) {
            log::info("ad picture not shown: {}  |  URL:{}", r.error, RemoteConfig::current()
                                                                          ? RemoteConfig::current()->getString("VideoAdImage")
                                                                          : std::string());
        }
        // Either outcome drops the finished request, after the last use of r. A failed picture
        // leaves the card on screen.
        picture_ = HttpRequest();
    }
    // The card breathes, and a band of light crosses it every 1.6 s.
    const double t = engine().time().unscaledTime;
    if (Card && Card->activeSelf()) {
        const float s = 1.0f + 0.03f * float(std::sin(t * 3.0));
        Card->transform().setLocalScale({s, s, 1});
    }
    if (Sweep) {
        // The band is 0.08 of the width and its left edge runs from 0 to 0.92, so it stays inside
        // the parent: at t = 0.8 the phase is 0.5 and it spans 0.46 to 0.54.
        const float phase = float(std::fmod(t, 1.6) / 1.6);
        const float x = 0.92f * phase;
        Sweep->anchorMin = {x, 0};
        Sweep->anchorMax = {x + 0.08f, 1};
    }
}

void VideoAdPlayer::onLateFrame() {
    // Whatever else set the time scale this frame, the game behind the ad stands still.
    if (holding_ && engine().time().timeScale != 0) engine().setTimeScale(0);
}

void VideoAdPlayer::Close() {
    if (!canClose() || isBeingDestroyed()) return;
    // This clears holding_ first, so an onLateFrame that still runs before the object is gone does
    // not stop time again.
    giveTimeBack();
    engine().destroy(&gameObject());
}

void VideoAdPlayer::onDestroy() {
    giveTimeBack();
}

void VideoAdPlayer::giveTimeBack() {
    // After Close, the call from onDestroy ends here and cannot overwrite a time scale set in the
    // meantime.
    if (!holding_) return;
    holding_ = false;
    engine().setTimeScale(savedTimeScale_);
}

}  // namespace eng
