// The image server in a small scene of its own (a canvas, a raw image with the server and
// a loading indicator) against a loopback server: what arrives, what is logged, and when
// it does not ask again.
#include "ads/image_server.h"

#include "platform/net/http_client.h"
#include "support/loopback_server.h"
#include "support/ui_fixture.h"

namespace {

using test::pumpUntil;

// Each test loads the scene with one address and then steps frames until the picture arrives, a
// warning is logged or a fixed time has passed. The server's hit counts show whether a request was
// really sent.
class ImageServerTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The routes are in place before the server starts, so no request can come in ahead of
        // them.
        test::addPictureRoutes(server_);
        server_.start();
        // A short limit makes the slow route fail well within the three seconds that awaitWarning
        // allows.
        test::loopbackClient(engine()).setPictureTimeout(0.5);
    }
    // The news element of a menu, with `url` and an optional sprite renderer.
    void load(const std::string& url, bool active = true, const std::string& extra = "") {
        // `extra` goes in between two components of the array, so a caller that passes one must
        // end it with its own comma. The grey colour is neither the transparent nor the white
        // value the tests expect, so both changes can be seen.
        loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "News", "active": )" + std::string(active ? "true" : "false") + R"(, "components": [
               {"type": "RectTransform", "sizeDelta": [320, 180]},
               {"type": "RawImage", "color": [0.5, 0.5, 0.5, 1]}, )" + extra + R"(
               {"type": "ImageServer", "url": ")" + url + R"(", "LoadingScreen": "#Canvas/Spinner"}]},
            {"name": "Spinner", "components": [{"type": "RectTransform"}]}]}]})");
    }
    // The argument includes switched-off objects. Without it the element loaded as inactive would
    // not be found.
    game::ImageServer& server() { return *engine().findFirst<game::ImageServer>(true); }
    eng::RawImage& raw() { return *server().gameObject().getComponent<eng::RawImage>(); }
    bool arrived() { return server().finishedDownloading(); }
    // Steps frames for a while, so whatever is on its way has arrived.
    void settle(double seconds) {
        // The condition is never true, so this runs for the full time. It is meant for checks that
        // something did not happen, which need time for it to show up.
        pumpUntil(engine(), [] { return false; }, seconds);
    }
    // Waits for the failure line, then a few frames more.
    void awaitWarning() {
        // Returns after three seconds even without a warning, and the caller's count then fails.
        // The extra frames give a second, unwanted warning the chance to appear.
        pumpUntil(engine(), [&] { return logs().count(eng::log::Level::Warning) > 0; }, 3);
        stepFrames(3);
    }
    // Start and end must match on the same line. The size is tested first because the subtraction
    // is unsigned: with a line shorter than `end` it would wrap round and compare would throw.
    bool hasLine(const std::string& start, const std::string& end) {
        for (auto& l : logs().lines())
            if (l.text.rfind(start, 0) == 0 && l.text.size() >= end.size() &&
                l.text.compare(l.text.size() - end.size(), end.size(), end) == 0)
                return true;
        return false;
    }

    test::LoopbackServer server_;
};

TEST_F(ImageServerTest, APictureArrivesThroughTheMaterialAndHidesTheIndicator) {
    load(server_.url("/picture.png"));
    EXPECT_EQ(raw().color, (eng::Color{0, 0, 0, 0})) << "transparent while it downloads";
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    ASSERT_TRUE(server().CreatedMaterial);
    // Both must be the same object and not equal copies, since a later change to the created
    // material has to show on the element.
    EXPECT_EQ(raw().material, server().CreatedMaterial);
    ASSERT_TRUE(raw().material->mainTexture);
    EXPECT_EQ(raw().material->mainTexture->width(), 64);
    EXPECT_EQ(raw().color, (eng::Color{1, 1, 1, 1}));
    EXPECT_TRUE(raw().enabled());
    EXPECT_FALSE(find("Canvas/Spinner")) << "the loading indicator is switched off";
    EXPECT_EQ(server().previousUrl(), server_.url("/picture.png"));
    // One hit shows that enabling the element and starting it did not lead to two requests.
    EXPECT_EQ(server_.hits("/picture.png"), 1);
}

// The cases cover failures from the server, from the picture itself and from addresses that are
// refused before anything is sent. They share one outcome: a single warning, a transparent element
// and the indicator still visible.
TEST_F(ImageServerTest, AFailureIsOneLineAndTheElementStaysTransparent) {
    struct Case {
        std::string url;
        std::string error;  // the start of the line
    } cases[] = {
        {server_.url("/missing.png"), "HTTP/1.1 404 Not Found"},
        {server_.url("/slow.png"), "Operation timed out after"},
        {server_.url("/huge.png"), "picture of 3000x10 pixels is over the limit"},
        {server_.url("/garbage.png"), "not a picture"},
        {server_.url("/loop"), "Maximum (5) redirects followed"},
        {"ftp://127.0.0.1/x.png", "refused: scheme \"ftp\""},
        {"", "refused: no URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared before the load, because a refused address may be reported as early as that.
        logs().clear();
        load(c.url);
        awaitWarning();
        EXPECT_EQ(logs().count(eng::log::Level::Warning), 1);
        // The line is the reason, the element's name and the address, in that order. For the empty
        // address it simply ends in "URL:".
        EXPECT_TRUE(hasLine(c.error, "  |  News  |  URL:" + c.url)) << (logs().lines().empty() ? "" : logs().lines().back().text);
        EXPECT_EQ(raw().color, (eng::Color{0, 0, 0, 0}));
        EXPECT_FALSE(arrived());
        EXPECT_TRUE(find("Canvas/Spinner")) << "the indicator stays";
    }
    test::ResettingPeer peer;
    logs().clear();
    load(peer.url("/x.png"));
    awaitWarning();
    // The wording for a dropped connection is left open here and just the element's name and the
    // address are checked.
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "  |  News  |  URL:" + peer.url("/x.png")), 1);
}

TEST_F(ImageServerTest, TwoRequestsInOneFrameGiveOnePicture) {
    load(server_.url("/picture.png"));
    // Together with the request made by loading, these are three for the same address before any
    // answer has come in.
    server().DownloadImage();
    server().DownloadImage();
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    // Leaves time for the answer to an earlier request to arrive. If it were still used,
    // picturesShown would rise above 1.
    settle(0.5);
    EXPECT_EQ(server().picturesShown(), 1);
}

TEST_F(ImageServerTest, TheSameUrlAfterASuccessAsksNoMore) {
    load(server_.url("/picture.png"));
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    // Asks in both ways, by a direct call and by enabling the element again. Neither may reach the
    // server, which is why the hit count stays at 1.
    server().DownloadImage();
    server().gameObject().setActive(false);
    server().gameObject().setActive(true);
    settle(0.3);
    EXPECT_EQ(server_.hits("/picture.png"), 1);
    EXPECT_EQ(raw().material, server().CreatedMaterial) << "the element keeps its picture";
    EXPECT_EQ(raw().color, (eng::Color{1, 1, 1, 1}));
    // A new link downloads; the same link after a failure tries again.
    server().url = server_.url("/missing.png");
    server().DownloadImage();
    settle(0.5);
    server().DownloadImage();
    settle(0.5);
    // A failed address is not remembered as done, so the second call sends a second request.
    EXPECT_EQ(server_.hits("/missing.png"), 2);
    server().url = server_.url("/moved.png");
    server().DownloadImage();
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    // The moved address leads to /picture.png, so this is the first load plus the redirected one.
    EXPECT_EQ(server_.hits("/picture.png"), 2);
}

TEST_F(ImageServerTest, ASwitchedOffElementWaitsUntilItIsEnabled) {
    load(server_.url("/picture.png"), false);
    // A request made while the element is off must not be sent. It is also not added to the one
    // made on enabling, as the single hit further down shows.
    server().DownloadImage();
    settle(0.3);
    EXPECT_EQ(server_.totalHits(), 0);
    server().gameObject().setActive(true);
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    EXPECT_EQ(server_.hits("/picture.png"), 1);
    // Switched off mid-download: the request ends with it.
    server().url = server_.url("/slow.png");
    server().DownloadImage();
    // Gives the request time to start, so that switching the element off has a running download to
    // end.
    stepFrames(2);
    server().gameObject().setActive(false);
    stepFrames(1);
    EXPECT_EQ(eng::HttpClient::of(engine())->inFlight(), 0u);
}

TEST_F(ImageServerTest, ASharedSpriteMaterialIsCopiedNotChanged) {
    // The test keeps its own reference, so the original can still be examined after the sprite has
    // been given another material.
    auto shared = std::make_shared<eng::Material>();
    load(server_.url("/picture.png"), true, R"({"type": "SpriteRenderer"},)");
    auto* sprite = server().gameObject().getComponent<eng::SpriteRenderer>();
    // Set after the load but before the picture arrives, because the material is taken from the
    // sprite when the picture is applied.
    sprite->material = shared;
    server().DownloadImage();  // the same link: it is still on its way, so it asks again
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    EXPECT_NE(sprite->material, shared);
    EXPECT_FALSE(shared->mainTexture);
    EXPECT_EQ(server().CreatedMaterial, sprite->material);
    // The raw image and the sprite share the one copy, so the picture shows on both.
    EXPECT_EQ(raw().material, sprite->material);
    EXPECT_TRUE(sprite->material->mainTexture);
}

TEST_F(ImageServerTest, ShippedPicturesLoadWithTheNetworkOff) {
    // Switched off before the load, so the picture has to come from the shipped files. An address
    // without a scheme is looked up there.
    eng::HttpClient::of(engine())->setNetworkEnabled(false);
    load("remote/News.jpg");
    ASSERT_TRUE(pumpUntil(engine(), [&] { return arrived(); }));
    EXPECT_EQ(raw().material->mainTexture->width(), 480);
}

}  // namespace
