/*
 * Passes the identifier, read from the settings at construction, and the test flag to the ad
 * service on request; without a service, nothing happens.
 */
#include "ads/video_ads_initializer.h"

#include "platform/app/app.h"
#include "platform/data/reflect.h"
#include "platform/net/ad_service.h"

namespace game {

REFLECT_FIELDS(VideoAdsInitializer, Gameid, TestMode)
REFLECT_METHODS(VideoAdsInitializer, Initialize)

VideoAdsInitializer::VideoAdsInitializer() : Gameid(eng::App::settingString("VideoAdsGameId")) {}

void VideoAdsInitializer::Initialize() {
    if (eng::AdService* ads = eng::AdService::of(engine())) ads->initialize(Gameid, TestMode);
}

}  // namespace game
