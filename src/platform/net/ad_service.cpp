/*
 * Puts an in-game ad on screen by instantiating a template in the current engine. initialize()
 * must accept an identifier before show() does anything. show() then checks the placement, creates
 * the object and keeps it in showing_, which blocks a second ad.
 */
#include "platform/net/ad_service.h"

#include <algorithm>

#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/net/video_ad_player.h"

namespace eng {

AdService* AdService::of(Engine& engine) {
    return engine.system<AdService>();
}

AdService* AdService::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

void AdService::initialize(const std::string& gameId, bool testMode) {
    const bool digits = gameId.size() == 7 && std::all_of(gameId.begin(), gameId.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    // A refused identifier changes nothing, so an earlier successful call stays in force.
    if (!digits) {
        log::warn("ad service: the game identifier \"{}\" is not seven digits; not initialised", gameId);
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    log::info("ad service: initialised for game {}{}", gameId, testMode ? " in test mode" : "");
}

void AdService::show(std::string_view placement) {
    if (!initialized_) {
        log::warn("ad service: not initialised; placement \"{}\" not shown", placement);
        return;
    }
    if (placement != "video") {
        log::warn("ad service: no placement \"{}\"", placement);
        return;
    }
    // Nothing here clears showing_; a new ad depends on the Ref testing false once the old object
    // is gone.
    if (showing_) {
        log::info("ad service: an ad is already on screen");
        return;
    }
    Engine* engine = Engine::current();
    GameObject* ad = engine ? instantiateTemplate(*engine, "Ads/VideoAd") : nullptr;
    if (!ad) return;  // the loader said why
    if (auto* player = ad->getComponent<VideoAdPlayer>()) player->setTestMode(testMode_);
    // Reached only when the template loaded, so a failed load is not counted and does not block
    // the next try.
    showing_ = ad;
    ++shown_;
}

FD_FACILITY("ads", 14, [](Engine& e, const Options&) {
    e.addSystem(std::make_unique<AdService>());
    return true;
})

}  // namespace eng
