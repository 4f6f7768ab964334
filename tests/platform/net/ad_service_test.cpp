// The ad service and its full-screen ad, and what network reachability answers.
#include "platform/net/ad_service.h"

#include <fstream>

#include "platform/net/http_client.h"
#include "platform/net/remote_config.h"
#include "platform/net/reachability.h"
#include "platform/net/video_ad_player.h"
#include "support/loopback_server.h"
#include "support/ui_fixture.h"

namespace {

class AdServiceTest : public test::UiFixture {
  protected:
    eng::AdService& ads() { return *eng::AdService::of(engine()); }
};

TEST_F(AdServiceTest, InitialisesOnlyWithASevenDigitIdentifier) {
    // Near misses: one digit short, one too many, a letter in the last place, and seven good
    // digits behind a space, which is not trimmed.
    for (const char* id : {"", "123456", "12345678", "12345a7", " 1234567"}) {
        SCOPED_TRACE(id);
        logs().clear();
        ads().initialize(id);
        EXPECT_FALSE(ads().isInitialized());
        EXPECT_EQ(logs().count(eng::log::Level::Warning, "not seven digits"), 1);
    }
    // Showing before a successful initialize() only logs a warning and does not raise the count.
    ads().show("video");
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "not initialised; placement"), 1);
    EXPECT_EQ(ads().shownCount(), 0);
    // Earlier rejections leave nothing behind: a valid identifier is still accepted afterwards.
    // The second argument turns on test mode.
    ads().initialize("1234567", true);
    EXPECT_TRUE(ads().isInitialized());
    EXPECT_TRUE(ads().testMode());
    // Being initialised is not enough; the placement must be known too, and an unknown one is not
    // counted as shown.
    ads().show("rewardedVideo");
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "no placement \"rewardedVideo\""), 1);
    EXPECT_EQ(ads().shownCount(), 0);
}

TEST_F(AdServiceTest, TheFullScreenAdMarksTestAdsAndShowsOneAtATime) {
    loadSceneText(R"({"objects": []})");
    // The second round initialises the same service again with the other mode, so the badge must
    // follow the latest call.
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        ads().initialize("1234567", testMode);
        ads().show("video");
        // Asked for while the first ad is still up, so it is dropped: one player exists, and the
        // four calls of both rounds count as 2.
        ads().show("video");
        stepFrames(1);
        EXPECT_EQ(engine().findAll<eng::VideoAdPlayer>().size(), 1u);
        EXPECT_EQ(find("VideoAd/TestBadge") != nullptr, testMode);
        EXPECT_TRUE(find("VideoAd/Card")) << "no picture link: the animated card";
        EXPECT_EQ(find("VideoAd/TitleBand/Title")->getComponent<eng::Text>()->text,
                  eng::RemoteConfig::of(engine())->getString("VideoAdTitle"));
        // The ad is removed, and a frame run, before the next round; otherwise its show() would be
        // dropped as well.
        engine().destroy(ads().showing());
        stepFrames(1);
    }
    EXPECT_EQ(ads().shownCount(), 2);
}

TEST_F(AdServiceTest, ThePictureFromTheConfigurationReplacesTheCard) {
    test::LoopbackServer server;
    test::addPictureRoutes(server);
    server.start();
    test::loopbackClient(engine());
    const auto file = dataDir() / "config.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // fetchConfigs() reads it.
    std::ofstream(file) << R"({"VideoAdImage": ")" + server.url("/picture.png") + R"(", "VideoAdTitle": "Jump!"})";
    eng::RemoteConfig::of(engine())->setSource(file.string());
    eng::RemoteConfig::of(engine())->fetchConfigs({}, {});
    stepFrames(2);
    ads().initialize("1234567");
    ads().show("video");
    // The picture comes over HTTP after an unknown number of frames, so frames are pumped until it
    // appears instead of stepping a fixed count.
    ASSERT_TRUE(test::pumpUntil(engine(), [&] { return find("VideoAd/Picture") != nullptr; }));
    EXPECT_FALSE(find("VideoAd/Card"));
    EXPECT_EQ(find("VideoAd/Picture")->getComponent<eng::RawImage>()->texture->width(), 64);
    EXPECT_EQ(find("VideoAd/TitleBand/Title")->getComponent<eng::Text>()->text, "Jump!");
}

TEST_F(AdServiceTest, LoadingAnotherSceneGivesTheTimeBack) {
    loadSceneText(R"({"objects": []})");
    // Half speed rather than 1, so that giving back the earlier scale can be told apart from
    // resetting to normal speed.
    engine().setTimeScale(0.5f);
    ads().initialize("1234567");
    ads().show("video");
    stepFrames(2);
    // The ad holds time at 0 while it is up.
    EXPECT_EQ(engine().time().timeScale, 0.0f);
    loadSceneText(R"({"objects": []})", "Other");
    stepFrames(1);
    EXPECT_FALSE(ads().showing());
    EXPECT_FLOAT_EQ(engine().time().timeScale, 0.5f);
}

TEST_F(AdServiceTest, ReachabilityFollowsTheNetworkAndTheLastRequest) {
    auto& http = *eng::HttpClient::of(engine());
    EXPECT_EQ(eng::App::internetReachability(), eng::NetworkReachability::NotReachable) << "headless: network off";
    http.forceReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(eng::App::internetReachability(), eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    // An empty value removes the forced answer, so the following checks see the real state again.
    http.forceReachability(std::nullopt);
    test::loopbackClient(engine());
    // The right answer depends on the machine that runs the test, so it is worked out here instead
    // of being fixed.
    const auto real = eng::nonLoopbackInterfaceUp() ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                    : eng::NetworkReachability::NotReachable;
    EXPECT_EQ(eng::App::internetReachability(), real);
    // A connection that cannot be made: not reachable until a server answers again.
    std::string closed;
    {
        // The peer lives only in this block. Once it is gone nothing listens on its port, but the
        // URL still names it, so the connection fails.
        test::ResettingPeer peer;
        closed = peer.url("/x");
    }
    eng::HttpRequest refused = http.get(closed);
    ASSERT_TRUE(test::pumpUntil(engine(), [&] { return refused.done(); }));
    EXPECT_EQ(http.lastOutcome(), eng::HttpClient::Outcome::Unreachable);
    EXPECT_EQ(eng::App::internetReachability(), eng::NetworkReachability::NotReachable);
    test::LoopbackServer server;
    test::addPictureRoutes(server);
    server.start();
    // The path has no picture, and that is enough: an answer with an error status still proves
    // that the network works.
    eng::HttpRequest answered = http.get(server.url("/missing.png"));
    ASSERT_TRUE(test::pumpUntil(engine(), [&] { return answered.done(); }));
    EXPECT_EQ(http.lastOutcome(), eng::HttpClient::Outcome::Reached);
    EXPECT_EQ(eng::App::internetReachability(), real);
}

}  // namespace
