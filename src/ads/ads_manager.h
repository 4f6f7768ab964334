#pragma once
// AdsManager: an ad after every few failed levels. The failed screen calls CheckAd each
// time it is shown; the counter "AdTime" in the save files counts the checks since the
// last ad, and once it has reached the `AdTime` threshold the check shows an ad: the ad
// service's full-screen "video" when the network is reachable, otherwise a house ad (a
// picture and a button that opens a link, drawn at random from the list the remote
// configuration supplies). The level's "Ads" object (template Ads/AdsPlayer) carries it.
//
// How the house ad becomes visible is ours: ShowBrindlecoveAd activates `HouseAdPanel`,
// which starts the picture's download, and CloseHouseAd hides it. With no house ads in
// the list nothing is shown and one line says so. Links are opened through the
// platform's checked opener (web, store and mail links only, no shell).
#include <string>
#include <vector>

#include "ads/image_server.h"
#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/net/remote_config.h"
#include "platform/ui/button.h"

namespace game {

/// One house ad, filled from the remote configuration.
struct AdData {
    std::string Name;  ///< not used
    std::string ImageLink;
    std::string ButtonLink;
};
REFLECT_RECORD(AdData, Name, ImageLink, ButtonLink)

class AdsManager final : public eng::Component {
  public:
    /// The attribute records of the configuration fetch; both empty.
    struct userAttributes : eng::UserAttributes {};
    struct appAttributes : eng::AppAttributes {};

    AdsManager();

    std::string Gameid;  ///< the ad service's game identifier (setting "AdsGameId")
    int AdTime = 4;      ///< checks that pass without an ad before one is shown
    eng::Ref<ImageServer> AdImage;
    eng::Ref<eng::Button> AdButton;
    std::vector<AdData> Ads;  ///< house ads, in key order; appended to by every fetch
    eng::Ref<eng::GameObject> HouseAdPanel;

    void onCreate() override;

    void CheckAd();
    /// The remote configuration's fetch-completed handler; the response is not examined.
    void LoadAds(const eng::ConfigResponse& response);
    void ShowVideoAd();
    void ShowBrindlecoveAd();
    void AdClicked(std::string AdLink);
    void CloseHouseAd();
};

}  // namespace game
