/*
 * Counts ad checks in the save files and, when the threshold is reached, shows either a service
 * video or a house ad. Creation initialises the ad service if needed and requests the remote
 * configuration, whose completion fills the house-ad list through LoadAds. CheckAd later picks the
 * kind of ad by network reachability; a house ad is handed to the ImageServer and the button
 * before its panel is shown.
 */
#include "ads/ads_manager.h"

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/net/ad_service.h"

namespace game {

REFLECT_FIELDS(AdsManager, Gameid, AdTime, AdImage, AdButton, Ads, HouseAdPanel)
REFLECT_METHODS(AdsManager, CheckAd, ShowVideoAd, ShowBrindlecoveAd, AdClicked, CloseHouseAd)

AdsManager::AdsManager() : Gameid(eng::App::settingString("AdsGameId")) {}

void AdsManager::onCreate() {
    eng::AdService* ads = eng::AdService::of(engine());
    if (ads && !ads->isInitialized()) ads->initialize(Gameid);
    if (eng::RemoteConfig* config = eng::RemoteConfig::of(engine())) {
        // Subscribed before the fetch starts, so its completion cannot be missed.
        config->subscribe(*this, [this](const eng::ConfigResponse& r) { LoadAds(r); });
        config->fetchConfigs(userAttributes{}, appAttributes{});
    }
}

void AdsManager::LoadAds(const eng::ConfigResponse&) {
    eng::RemoteConfig* config = eng::RemoteConfig::of(engine());
    if (!config) return;
    for (int i = 0; i < config->getInt("AdsNumber", 0); ++i) {
        const std::string n = std::to_string(i);
        AdData ad;
        // Keys are numbered from zero: with AdsNumber 2, the links come from AD0ImageLink,
        // AD0ButtonLink, AD1ImageLink and AD1ButtonLink.
        ad.ImageLink = config->getString("AD" + n + "ImageLink");
        ad.ButtonLink = config->getString("AD" + n + "ButtonLink");
        Ads.push_back(std::move(ad));
    }
}

void AdsManager::CheckAd() {
    int count = SaveFiles::load(keys::save::AdTime, keys::defaults::AdTime);
    eng::log::info("{}", count);
    // With a threshold of 4 and a stored 0, four checks store 1 to 4 and the fifth shows an ad and
    // stores 0.
    if (count < AdTime) {
        ++count;
    } else {
        if (eng::App::internetReachability() != eng::NetworkReachability::NotReachable)
            ShowVideoAd();
        else
            ShowBrindlecoveAd();
        count = 0;
    }
    SaveFiles::save(keys::save::AdTime, count);
}

void AdsManager::ShowVideoAd() {
    eng::AdService* ads = eng::AdService::of(engine());
    if (!ads) return;
    if (!ads->isInitialized()) ads->initialize(Gameid);
    ads->show("video");
    eng::log::info("Ad is being displayed");
}

void AdsManager::ShowBrindlecoveAd() {
    if (Ads.empty()) {
        eng::log::info("no house ad to show: the remote configuration lists none");
        return;
    }
    const int LuckyAd = eng::Random::range(0, int(Ads.size()));
    if (ImageServer* image = AdImage.get()) image->url = Ads[size_t(LuckyAd)].ImageLink;
    if (eng::Button* button = AdButton.get()) {
        // Looked up when clicked; handlers of earlier house ads stay and run too.
        button->onClick.addListener([self = eng::Ref<AdsManager>(this), LuckyAd](const eng::CallArg&) {
            AdsManager* m = self.get();
            if (m && size_t(LuckyAd) < m->Ads.size()) m->AdClicked(m->Ads[size_t(LuckyAd)].ButtonLink);
        });
    }
    // Activated last, because enabling the picture's object starts a download of whatever url
    // holds at that moment.
    if (eng::GameObject* panel = HouseAdPanel.get()) panel->setActive(true);
}

void AdsManager::AdClicked(std::string AdLink) {
    (void)eng::App::openUrl(AdLink);
}

void AdsManager::CloseHouseAd() {
    if (eng::GameObject* panel = HouseAdPanel.get()) panel->setActive(false);
}

}  // namespace game
