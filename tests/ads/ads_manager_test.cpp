// The ads manager as the level's "Ads" object (template Ads/AdsPlayer) with a stand-in
// for the failed screen that calls CheckAd by object name each time it is shown, as the
// level's failed screen does.
#include "ads/ads_manager.h"

#include <fstream>

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/app/app.h"
#include "platform/data/scene_event.h"
#include "platform/net/ad_service.h"
#include "platform/net/http_client.h"
#include "platform/net/remote_config.h"
#include "platform/net/video_ad_player.h"
#include "support/loopback_server.h"
#include "support/ui_fixture.h"

namespace {

using eng::NetworkReachability;
using game::SaveFiles;
namespace keys = game::keys;

// Shown (activated) once per failed level; asks the "Ads" object for an ad.
class FailedScreenStandIn final : public eng::Component {
  public:
    // Runs on each change from inactive to active, so one activation is one check. With no object
    // named "Ads" in the level, it does nothing.
    void onEnable() override {
        if (eng::GameObject* ads = engine().find("Ads")) eng::invokeMethod(*ads, "AdsManager", "CheckAd", {});
    }
};

// A test calls loadLevel first and then failLevel once per failed level. The outcome is read from
// outside the manager: the saved counter, the house ad object and the ad service's count of shown
// videos.
class AdsManagerTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // "AdsNumber" tells how many numbered AD0, AD1 pairs the manager takes over. A test that
        // needs another document calls useConfig again before loadLevel, because the level's own
        // fetch reads the file.
        useConfig(R"({"AdsNumber": 2, "AD0ImageLink": "remote/HouseAd0.jpg", "AD0ButtonLink": "https://example.org/zero",
                      "AD1ImageLink": "remote/HouseAd1.jpg", "AD1ButtonLink": "market://details?id=one"})");
    }
    // The remote configuration the level's fetch will read, from a file.
    void useConfig(const std::string& doc) {
        // The unnamed stream closes at the end of its statement, so the whole document is on disk
        // before the source is set. A second call overwrites the same file.
        const auto file = dataDir() / "config.json";
        std::ofstream(file) << doc;
        eng::RemoteConfig::of(engine())->setSource(file.string());
    }
    void loadLevel(NetworkReachability reach) {
        loadSceneText(R"({"objects": [{"template": "Ads/AdsPlayer", "name": "Ads"}]})");
        // Set before the frames are stepped, so the network state holds by the time the fetch
        // completes and the first check is made.
        eng::HttpClient::of(engine())->forceReachability(reach);
        stepFrames(2);  // the fetch completes
        // The object is switched off before the component is added. Otherwise attaching the
        // component would already count as a failed level and move the counter on by one.
        failed_ = &engine().createObject("FailedScreen");
        failed_->setActive(false);
        failed_->addComponent<FailedScreenStandIn>();
    }
    // Switching the object off again at the end is what lets the next call enable it once more. A
    // second setActive(true) on an active object would not give another check.
    void failLevel() {
        failed_->setActive(true);
        stepFrames(1);
        failed_->setActive(false);
    }
    game::AdsManager& ads() { return *find("Ads")->getComponent<game::AdsManager>(); }
    // find passes over switched-off objects, so this is true while the house ad is up and false
    // again once it is closed.
    bool houseAdShown() { return find("Ads/HouseAd") != nullptr; }
    // A running total for the engine, so a test that loads several levels compares the value
    // before and after.
    int videoAdsShown() { return eng::AdService::of(engine())->shownCount(); }

    // Owned by the engine and replaced by each loadLevel. It is null until the first load, so
    // failLevel needs a loaded level.
    eng::GameObject* failed_ = nullptr;
};

// Five checks make a round: a stored 2 becomes 3 with no ad, while a stored 4 is the fifth check,
// shows an ad and goes back to 0. A value above that, such as 10, is due as well instead of being
// missed. Reachability then chooses between the video and the house ad.
TEST_F(AdsManagerTest, TheCounterDecidesWhenAnAdIsDue) {
    struct Case {
        const char* what;
        int stored;  // -1: no file
        NetworkReachability reach;
        int storedAfter;
        bool video, house;
    } cases[] = {
        {"fresh install", -1, NetworkReachability::ReachableViaLocalAreaNetwork, 1, false, false},
        {"third check", 2, NetworkReachability::NotReachable, 3, false, false},
        {"due, offline", 4, NetworkReachability::NotReachable, 0, false, true},
        {"due, online", 4, NetworkReachability::ReachableViaLocalAreaNetwork, 0, true, false},
        {"above the threshold", 10, NetworkReachability::NotReachable, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the counter the previous case left behind, so that the -1 case really starts
        // without a file. Removing a file that does not exist is no error.
        std::filesystem::remove(dataDir() / "AdTime");
        if (c.stored >= 0) SaveFiles::save(keys::save::AdTime, c.stored);
        loadLevel(c.reach);
        // Cleared after the load, so the log checks below see what the check itself wrote and not
        // what loading the level wrote.
        logs().clear();
        const int videosBefore = videoAdsShown();
        failLevel();
        // The default of -1 keeps a missing file apart from a stored 0, which is the expected
        // value in the due cases.
        EXPECT_EQ(SaveFiles::load(keys::save::AdTime, -1), c.storedAfter);
        EXPECT_EQ(videoAdsShown() - videosBefore, c.video ? 1 : 0);
        EXPECT_EQ(houseAdShown(), c.house);
        EXPECT_EQ(logs().count(eng::log::Level::Info, "Ad is being displayed"), c.video ? 1 : 0);
        // The line holds the value before the update: a stored 4 is logged as "4" although the
        // file then holds 0. With no file the counter reads as 0, so -1 is raised to 0.
        const std::string count = std::to_string(std::max(c.stored, 0));
        bool logged = false;
        // The whole line must equal the number. A search for part of a line could match a digit
        // inside some other message.
        for (auto& l : logs().lines())
            logged = logged || l.text == count;
        EXPECT_TRUE(logged) << "the counter is logged as it was read";
    }
}

// No counter is stored beforehand, so the first round runs from 0 through 4 and the ad comes on
// failure 5. The reset to 0 then puts the next one on failure 10.
TEST_F(AdsManagerTest, EveryFifthFailureShowsAHouseAdOffline) {
    loadLevel(NetworkReachability::NotReachable);
    std::vector<int> shownAt;
    for (int failure = 1; failure <= 10; ++failure) {
        failLevel();
        if (houseAdShown()) {
            shownAt.push_back(failure);
            // Without closing it the house ad would still be up on failure 6 and would be recorded
            // again there.
            ads().CloseHouseAd();
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(ads().AdButton->onClick.listenerCount(), 2u) << "each house ad adds its click handler";
}

TEST_F(AdsManagerTest, HouseAdsComeFromTheConfigurationKeys) {
    loadLevel(NetworkReachability::NotReachable);
    ASSERT_EQ(ads().Ads.size(), 2u);
    EXPECT_EQ(ads().Ads[0].ImageLink, "remote/HouseAd0.jpg");
    EXPECT_EQ(ads().Ads[0].ButtonLink, "https://example.org/zero");
    EXPECT_EQ(ads().Ads[1].ImageLink, "remote/HouseAd1.jpg");
    EXPECT_EQ(ads().Ads[1].ButtonLink, "market://details?id=one");
    // Every completed fetch appends its entries; a fetch without "AdsNumber" adds none.
    eng::RemoteConfig::of(engine())->fetchConfigs({}, {});
    // The second fetch reads the same document, so its two entries are added to the two already
    // there, which makes four.
    stepFrames(2);
    EXPECT_EQ(ads().Ads.size(), 4u);
    // AD0ImageLink is present here but "AdsNumber" is not, so no entry is read and the list stays
    // at four.
    useConfig(R"({"AD0ImageLink": "remote/HouseAd0.jpg"})");
    eng::RemoteConfig::of(engine())->fetchConfigs({}, {});
    stepFrames(2);
    EXPECT_EQ(ads().Ads.size(), 4u);
}

TEST_F(AdsManagerTest, TwoPreparedHouseAdsOpenBothLinksInOrder) {
    loadLevel(NetworkReachability::NotReachable);
    std::vector<std::string> expected;
    for (int i = 0; i < 2; ++i) {
        ads().ShowBrindlecoveAd();
        const std::string picture = ads().AdImage->url;
        // The test does not fix which entry is picked, and both rounds may pick the same one. The
        // expected link is therefore worked out from the picture that was chosen.
        expected.push_back(picture == "remote/HouseAd0.jpg" ? "https://example.org/zero" : "market://details?id=one");
    }
    ASSERT_TRUE(houseAdShown());
    // The panel's picture arrives (shipped file) while the house ad is up.
    ASSERT_TRUE(test::pumpUntil(engine(), [&] { return ads().AdImage->finishedDownloading(); }));
    // The list of opened links outlives a single press, so the test looks at its growth and at the
    // last two entries.
    const size_t before = eng::App::openedUrls().size();
    ads().AdButton->press();
    const auto& opened = eng::App::openedUrls();
    // Must stop the test on failure, because the next line steps back two entries from the end.
    ASSERT_EQ(opened.size(), before + 2);
    // One press runs both click handlers in the order they were added, so the links open in the
    // order the ads were prepared.
    EXPECT_EQ(std::vector<std::string>(opened.end() - 2, opened.end()), expected);
}

TEST_F(AdsManagerTest, WithoutHouseAdsNothingShows) {
    // Written before loadLevel so that the level's fetch finds no "AdsNumber" and the list stays
    // empty.
    useConfig(R"({"NewsTitle": "no ads today"})");
    loadLevel(NetworkReachability::NotReachable);
    EXPECT_TRUE(ads().Ads.empty());
    logs().clear();
    ads().ShowBrindlecoveAd();
    stepFrames(1);
    EXPECT_FALSE(houseAdShown());
    // The click handler is added together with a chosen ad, so a call that finds none must leave
    // the button as it was.
    EXPECT_EQ(ads().AdButton->onClick.listenerCount(), 0u);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "no house ad to show"), 1);
    // An empty link goes to the platform unchanged, which refuses it.
    const size_t before = eng::App::openedUrls().size();
    ads().AdClicked("");
    EXPECT_EQ(eng::App::openedUrls().size(), before);
}

TEST_F(AdsManagerTest, TheFullScreenAdPausesTheLevelUntilItIsClosed) {
    // With 4 stored, the next failure is the fifth check, so a single failLevel brings the ad.
    SaveFiles::save(keys::save::AdTime, 4);
    loadLevel(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(eng::AdService::of(engine())->isInitialized()) << "the ads manager initialises the service";
    EXPECT_EQ(eng::AdService::of(engine())->gameId(), eng::App::settingString("AdsGameId"));
    // A value other than 1 shows at the end whether the earlier time scale was put back or simply
    // set to 1.
    engine().setTimeScale(0.3f);  // the failed screen's slow motion
    failLevel();
    eng::GameObject* ad = eng::AdService::of(engine())->showing();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(engine().time().timeScale, 0.0f);
    auto& player = *ad->getComponent<eng::VideoAdPlayer>();
    EXPECT_FALSE(find("VideoAd/Close"));
    EXPECT_FALSE(find("VideoAd/TestBadge"));
    EXPECT_EQ(player.Countdown->text, "Ad ends in 5");
    // Calls the close operation directly while the countdown runs. It has to refuse by itself,
    // since hiding the button does not stop such a call.
    player.Close();
    stepFrames(1);
    EXPECT_TRUE(eng::AdService::of(engine())->showing()) << "not before the countdown";
    engine().setTimeScale(1);  // something else tries to run the game on
    // Just past the five seconds of the countdown, which has to run down although the ad holds the
    // time scale at 0. The check after it shows that the 1 set above was overruled.
    stepSeconds(5.1);
    EXPECT_EQ(engine().time().timeScale, 0.0f);
    ASSERT_TRUE(find("VideoAd/Close"));
    EXPECT_FALSE(find("VideoAd/Countdown"));
    find("VideoAd/Close")->getComponent<eng::Button>()->press();
    stepFrames(1);
    EXPECT_FALSE(eng::AdService::of(engine())->showing());
    // 0.3 was in force when the ad opened. The 1 set while it was showing must not be what comes
    // back.
    EXPECT_FLOAT_EQ(engine().time().timeScale, 0.3f) << "the time scale it found comes back";
}

}  // namespace
